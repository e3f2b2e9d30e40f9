<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>UnitNames</name>
    <message>
        <source>millimetre</source>
        <translation>millimètre</translation>
    </message>
    <message>
        <source>metre</source>
        <translation>mètre</translation>
    </message>
    <message>
        <source>centimetre</source>
        <translation>centimètre</translation>
    </message>
    <message>
        <source>kilometre</source>
        <translation>kilomètre</translation>
    </message>
    <message>
        <source>inch</source>
        <translation>pouce</translation>
    </message>
    <message>
        <source>foot</source>
        <translation>pied</translation>
    </message>
    <message>
        <source>degree</source>
        <translation>degré</translation>
    </message>
    <message>
        <source>radian</source>
        <translation>radian</translation>
    </message>
    <message>
        <source>gradian</source>
        <translation>grade</translation>
    </message>
    <message>
        <source>kilogram</source>
        <translation>kilogramme</translation>
    </message>
    <message>
        <source>gram</source>
        <translation>gramme</translation>
    </message>
    <message>
        <source>tonne</source>
        <translation>tonne</translation>
    </message>
    <message>
        <source>pound</source>
        <translation>livre</translation>
    </message>
    <message>
        <source>second</source>
        <translation>seconde</translation>
    </message>
    <message>
        <source>millisecond</source>
        <translation>milliseconde</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>minute</translation>
    </message>
    <message>
        <source>hour</source>
        <translation>heure</translation>
    </message>
    <message>
        <source>square millimetre</source>
        <translation>millimètre carré</translation>
    </message>
    <message>
        <source>square centimetre</source>
        <translation>centimètre carré</translation>
    </message>
    <message>
        <source>square metre</source>
        <translation>mètre carré</translation>
    </message>
    <message>
        <source>square inch</source>
        <translation>pouce carré</translation>
    </message>
    <message>
        <source>square foot</source>
        <translation>pied carré</translation>
    </message>
    <message>
        <source>cubic millimetre</source>
        <translation>millimètre cube</translation>
    </message>
    <message>
        <source>cubic centimetre</source>
        <translation>centimètre cube</translation>
    </message>
    <message>
        <source>litre</source>
        <translation>litre</translation>
    </message>
    <message>
        <source>cubic metre</source>
        <translation>mètre cube</translation>
    </message>
    <message>
        <source>cubic inch</source>
        <translation>pouce cube</translation>
    </message>
    <message>
        <source>kilogram per cubic metre</source>
        <translation>kilogramme par mètre cube</translation>
    </message>
    <message>
        <source>gram per cubic centimetre</source>
        <translation>gramme par centimètre cube</translation>
    </message>
    <message>
        <source>newton</source>
        <translation>newton</translation>
    </message>
    <message>
        <source>kilonewton</source>
        <translation>kilonewton</translation>
    </message>
    <message>
        <source>pound-force</source>
        <translation>livre-force</translation>
    </message>
    <message>
        <source>megapascal</source>
        <translation>mégapascal</translation>
    </message>
    <message>
        <source>pascal</source>
        <translation>pascal</translation>
    </message>
    <message>
        <source>kilopascal</source>
        <translation>kilopascal</translation>
    </message>
    <message>
        <source>bar</source>
        <translation>bar</translation>
    </message>
    <message>
        <source>pound-force per square inch</source>
        <translation>livre-force par pouce carré</translation>
    </message>
    <message>
        <source>newton metre</source>
        <translation>newton-mètre</translation>
    </message>
    <message>
        <source>newton millimetre</source>
        <translation>newton-millimètre</translation>
    </message>
    <message>
        <source>metre per second</source>
        <translation>mètre par seconde</translation>
    </message>
    <message>
        <source>millimetre per second</source>
        <translation>millimètre par seconde</translation>
    </message>
    <message>
        <source>kilometre per hour</source>
        <translation>kilomètre par heure</translation>
    </message>
    <message>
        <source>hertz</source>
        <translation>hertz</translation>
    </message>
    <message>
        <source>kilohertz</source>
        <translation>kilohertz</translation>
    </message>
    <message>
        <source>revolution per minute</source>
        <translation>tour par minute</translation>
    </message>
</context>
<context>
    <name>studio::FilterBar</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>F&amp;ilter:</source>
        <translation>F&amp;iltre :</translation>
    </message>
    <message>
        <source>Id, title, role, description or value (Ctrl+F)</source>
        <translation>Identifiant, titre, rôle, description ou valeur (Ctrl+F)</translation>
    </message>
    <message>
        <source>Shows the parameters of the whole product whose id, title, role, description or value holds every word typed; case and accents are ignored. Escape clears it.</source>
        <translation>Montre les paramètres de tout le produit dont l’identifiant, le titre, le rôle, la description ou la valeur contient chaque mot tapé ; majuscules et accents sont ignorés. Échap l’efface.</translation>
    </message>
</context>
<context>
    <name>studio::HelpWindow</name>
    <message>
        <source>Zundrel Help</source>
        <translation>Aide de Zundrel</translation>
    </message>
</context>
<context>
    <name>studio::MainWindow</name>
    <message>
        <source>%1, %2, read-only (%3)</source>
        <translation>%1, %2, en lecture seule (%3)</translation>
    </message>
    <message>
        <source>Zundrel models (*.zmodel.json);;All files (*)</source>
        <translation>Modèles Zundrel (*.zmodel.json);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>About Zundrel Studio</source>
        <translation>À propos de Zundrel Studio</translation>
    </message>
    <message>
        <source>Zundrel Studio edits, publishes and reorders the parameters of a product through the Zundrel module.</source>
        <translation>Zundrel Studio modifie, publie et réordonne les paramètres d&apos;un produit au moyen du module Zundrel.</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <source>&amp;Parameter</source>
        <translation>&amp;Paramètre</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Langue</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Commandes</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Ouvrir...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Enregistrer &amp;sous...</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Edit Parameter...</source>
        <translation>&amp;Modifier le paramètre...</translation>
    </message>
    <message>
        <source>&amp;Publish...</source>
        <translation>&amp;Publier...</translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation>Monter</translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <source>Sort by &amp;Title</source>
        <translation>Trier par &amp;titre</translation>
    </message>
    <message>
        <source>&amp;About Zundrel Studio</source>
        <translation>À &amp;propos de Zundrel Studio</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sans titre</translation>
    </message>
    <message>
        <source>%1[*] - Zundrel Studio</source>
        <translation>%1[*] - Zundrel Studio</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Annuler : %1</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Rétablir : %1</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Rétablir</translation>
    </message>
    <message>
        <source>Cannot load the module</source>
        <translation>Impossible de charger le module</translation>
    </message>
    <message>
        <source>The module is not loaded: parameters cannot be edited.</source>
        <translation>Le module n&apos;est pas chargé : les paramètres ne peuvent pas être modifiés.</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>Modifications non enregistrées</translation>
    </message>
    <message>
        <source>The product has unsaved changes. Save them first?</source>
        <translation>Le produit a des modifications non enregistrées. Les enregistrer d&apos;abord ?</translation>
    </message>
    <message>
        <source>Cannot open the product</source>
        <translation>Impossible d&apos;ouvrir le produit</translation>
    </message>
    <message>
        <source>Cannot save the product</source>
        <translation>Impossible d&apos;enregistrer le produit</translation>
    </message>
    <message>
        <source>Open Product</source>
        <translation>Ouvrir un produit</translation>
    </message>
    <message>
        <source>Save Product As</source>
        <translation>Enregistrer le produit sous</translation>
    </message>
    <message>
        <source>No translation for %1.</source>
        <translation>Pas de traduction pour %1.</translation>
    </message>
    <message>
        <source>Copy of %1</source>
        <translation>Copie de %1</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>Ouverture de %1...</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>Écriture de %1...</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Annulation...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Zundrel Studio</source>
        <translation>Zundrel Studio</translation>
    </message>
    <message>
        <source>Opening %1 cancelled; the product shown is unchanged.</source>
        <translation>Ouverture de %1 annulée ; le produit affiché reste le même.</translation>
    </message>
    <message>
        <source>Saving %1 cancelled; the file is unchanged.</source>
        <translation>Écriture de %1 annulée ; le fichier reste le même.</translation>
    </message>
    <message>
        <source>Edit %1 — %2</source>
        <translation>Modifier %1 — %2</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>&amp;Find Parameters...</source>
        <translation>&amp;Chercher des paramètres...</translation>
    </message>
    <message>
        <source>Zundrel &amp;Help</source>
        <translation>&amp;Aide de Zundrel</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Produit</translation>
    </message>
    <message>
        <source>%1 at revision %2 (%3)</source>
        <translation>%1 à la révision %2 (%3)</translation>
    </message>
</context>
<context>
    <name>studio::JournalReplay</name>
    <message>
        <source>Re&amp;play Journal...</source>
        <translation>Re&amp;jouer un journal...</translation>
    </message>
    <message>
        <source>Replay Journal Step by St&amp;ep...</source>
        <translation>Rejouer un journal pas à pa&amp;s...</translation>
    </message>
    <message>
        <source>&amp;Next Step</source>
        <translation>Pas &amp;suivant</translation>
    </message>
    <message>
        <source>S&amp;top Replay</source>
        <translation>&amp;Arrêter la relecture</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Replay Journal</source>
        <translation>Rejouer un journal</translation>
    </message>
    <message>
        <source>Cannot replay the journal</source>
        <translation>Impossible de rejouer le journal</translation>
    </message>
    <message>
        <source>    warning: %1</source>
        <translation>    avertissement : %1</translation>
    </message>
    <message>
        <source>    message: %1: %2</source>
        <translation>    message : %1 : %2</translation>
    </message>
    <message>
        <source>Replaying %1</source>
        <translation>Relecture de %1</translation>
    </message>
    <message>
        <source>Replay: the journal is at its end; Next Step finishes it.</source>
        <translation>Rejeu : le journal est à sa fin ; Pas suivant le termine.</translation>
    </message>
    <message>
        <source>Next, line %1: %2</source>
        <translation>Ensuite, ligne %1 : %2</translation>
    </message>
    <message>
        <source>Replay stopped: the journal cannot go on.</source>
        <translation>Relecture arrêtée : le journal ne peut pas continuer.</translation>
    </message>
    <message>
        <source>Replay interrupted.</source>
        <translation>Relecture interrompue.</translation>
    </message>
    <message>
        <source>Replay done; failed expectations: %1.</source>
        <translation>Relecture terminée ; attentes non satisfaites : %1.</translation>
    </message>
</context>
<context>
    <name>studio::JournalRecording</name>
    <message>
        <source>Zundrel journals (*.zjl);;All files (*)</source>
        <translation>Journaux Zundrel (*.zjl);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Cannot record the journal</source>
        <translation>Impossible d&apos;enregistrer le journal</translation>
    </message>
    <message>
        <source>Record Journal</source>
        <translation>Journaliser la session</translation>
    </message>
    <message>
        <source>Record Journal with Checks</source>
        <translation>Journaliser avec contrôles</translation>
    </message>
    <message>
        <source>&amp;Record Journal...</source>
        <translation>&amp;Journaliser la session...</translation>
    </message>
    <message>
        <source>Record Journal with &amp;Checks...</source>
        <translation>Journaliser avec &amp;contrôles...</translation>
    </message>
    <message>
        <source>Records the session as a journal that also checks, after each change, what every changed field holds: replayed, it fails when the module behaves otherwise.</source>
        <translation>Journalise la session en vérifiant aussi, après chaque modification, ce que contient chaque champ modifié : rejoué, le journal échoue si le module se comporte autrement.</translation>
    </message>
    <message>
        <source>Recording %1</source>
        <translation>Journalisation : %1</translation>
    </message>
</context>
<context>
    <name>studio::RepositoryActions</name>
    <message>
        <source>Open from &amp;Repository...</source>
        <translation>Ouvrir depuis le &amp;dépôt...</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>Ouverture de %1...</translation>
    </message>
    <message>
        <source>Opening %1 cancelled; the product shown is unchanged.</source>
        <translation>Ouverture de %1 annulée ; le produit affiché reste le même.</translation>
    </message>
    <message>
        <source>Cannot open the product</source>
        <translation>Impossible d&apos;ouvrir le produit</translation>
    </message>
</context>
<context>
    <name>studio::ParameterTableActions</name>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>Fichiers CSV (*.csv);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>&amp;Copy Rows</source>
        <translation>&amp;Copier les lignes</translation>
    </message>
    <message>
        <source>&amp;Paste into Rows</source>
        <translation>Co&amp;ller dans les lignes</translation>
    </message>
    <message>
        <source>E&amp;xport Parameters...</source>
        <translation>E&amp;xporter les paramètres...</translation>
    </message>
    <message>
        <source>&amp;Import Parameters...</source>
        <translation>&amp;Importer des paramètres...</translation>
    </message>
    <message>
        <source>&amp;Columns</source>
        <translation>&amp;Colonnes</translation>
    </message>
    <message>
        <source>value</source>
        <translation>valeur</translation>
    </message>
    <message>
        <source>title</source>
        <translation>titre</translation>
    </message>
    <message>
        <source>description</source>
        <translation>description</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>%1: %2 not changed: %3</source>
        <translation>%1 : %2 non modifié(e) : %3</translation>
    </message>
    <message>
        <source>Rows copied: %1.</source>
        <translation>Lignes copiées : %1.</translation>
    </message>
    <message>
        <source>Row %1, %2 %3</source>
        <translation>Ligne %1, %2 %3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>Paste: nothing to change.</source>
        <translation>Coller : rien à modifier.</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>Pasted: %1 changed</source>
        <translation>Collé : %1 modifié(s)</translation>
    </message>
    <message>
        <source>, %1 refused.</source>
        <translation>, %1 refusé(s).</translation>
    </message>
    <message>
        <source>No product is open.</source>
        <translation>Aucun produit n’est ouvert.</translation>
    </message>
    <message>
        <source>Parameters exported to %1: %2.</source>
        <translation>Paramètres exportés dans %1 : %2.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 ne peut être lu : %2</translation>
    </message>
    <message>
        <source>Import: %1 changes nothing.</source>
        <translation>Importer : %1 ne modifie rien.</translation>
    </message>
    <message>
        <source>changes</source>
        <translation>modifie</translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>refusé : %1</translation>
    </message>
    <message>
        <source>Apply the changes (%1)</source>
        <translation>Appliquer les modifications (%1)</translation>
    </message>
    <message>
        <source>Import %1</source>
        <translation>Importer %1</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>Ligne</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>Paramètre</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>Champ</translation>
    </message>
    <message>
        <source>Old</source>
        <translation>Avant</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Après</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>Import of %1 cancelled; nothing changed.</source>
        <translation>Import de %1 annulé ; rien n’a changé.</translation>
    </message>
    <message>
        <source>Imported: %1 changed</source>
        <translation>Importé : %1 modifié(s)</translation>
    </message>
    <message>
        <source>Export Parameters</source>
        <translation>Exporter les paramètres</translation>
    </message>
    <message>
        <source>Cannot export the parameters</source>
        <translation>Impossible d’exporter les paramètres</translation>
    </message>
    <message>
        <source>Import Parameters</source>
        <translation>Importer des paramètres</translation>
    </message>
    <message>
        <source>Cannot import the parameters</source>
        <translation>Impossible d’importer les paramètres</translation>
    </message>
    <message>
        <source>Paste refused; nothing changed.</source>
        <translation>Collage refusé ; rien n’a changé.</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(vide)</translation>
    </message>
    <message>
        <source>parameters</source>
        <translation>paramètres</translation>
    </message>
    <message>
        <source>Re&amp;compute All</source>
        <translation>Tout re&amp;calculer</translation>
    </message>
    <message>
        <source>Computes every formula again from the values of what it reads, as one undo step</source>
        <translation>Calcule de nouveau chaque formule à partir des valeurs qu’elle lit, en une seule étape d’annulation</translation>
    </message>
    <message>
        <source>formula</source>
        <translation>formule</translation>
    </message>
</context>
<context>
    <name>studio::HistoryDock</name>
    <message>
        <source>%1 (from revision %2 of %3, %4)</source>
        <translation>%1 (de la révision %2 de %3, %4)</translation>
    </message>
    <message>
        <source>the main line</source>
        <translation>la ligne principale</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>Revision</source>
        <translation>Révision</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Auteur</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Commande</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Modification</translation>
    </message>
    <message>
        <source>&amp;Revert Revision</source>
        <translation>&amp;Annuler la révision</translation>
    </message>
    <message>
        <source>The product is in no repository: its changes are kept only in its file.</source>
        <translation>Le produit n&apos;est dans aucun dépôt : ses modifications ne sont gardées que dans son fichier.</translation>
    </message>
    <message>
        <source>Select a parameter to see its revisions.</source>
        <translation>Sélectionnez un paramètre pour voir ses révisions.</translation>
    </message>
    <message>
        <source>%1: no revision changed it since the import.</source>
        <translation>%1 : aucune révision ne l&apos;a modifié depuis l&apos;import.</translation>
    </message>
</context>
<context>
    <name>studio::RepositoryDialog</name>
    <message>
        <source>Open from Repository</source>
        <translation>Ouvrir depuis le dépôt</translation>
    </message>
    <message>
        <source>sqlite:team.db or postgresql://host/database</source>
        <translation>sqlite:equipe.db ou postgresql://hote/base</translation>
    </message>
    <message>
        <source>&amp;List Products</source>
        <translation>&amp;Lister les produits</translation>
    </message>
    <message>
        <source>&amp;Repository:</source>
        <translation>&amp;Dépôt :</translation>
    </message>
    <message>
        <source>&amp;Product:</source>
        <translation>&amp;Produit :</translation>
    </message>
    <message>
        <source>The repository holds no product yet (zundrel import puts one in).</source>
        <translation>Le dépôt ne contient encore aucun produit (zundrel import en ajoute un).</translation>
    </message>
</context>
<context>
    <name>studio::ParameterTableModel</name>
    <message>
        <source>no</source>
        <translation>non</translation>
    </message>
    <message>
        <source>yes: %1</source>
        <translation>oui : %1</translation>
    </message>
    <message>
        <source>%1: instance of %2</source>
        <translation>%1 : instance de %2</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Id</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message>
        <source>Role</source>
        <translation>Rôle</translation>
    </message>
    <message>
        <source>Limits</source>
        <translation>Limites</translation>
    </message>
    <message>
        <source>Tolerances</source>
        <translation>Tolérances</translation>
    </message>
    <message>
        <source>Published</source>
        <translation>Publié</translation>
    </message>
    <message>
        <source>Multiple values: %1</source>
        <translation>Valeurs multiples : %1</translation>
    </message>
    <message>
        <source>One of the authorized values (%1)</source>
        <translation>Une des valeurs autorisées (%1)</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Precisions</source>
        <translation>Précisions</translation>
    </message>
    <message>
        <source>Object</source>
        <translation>Objet</translation>
    </message>
    <message>
        <source>Formula</source>
        <translation>Formule</translation>
    </message>
    <message>
        <source>Computed by its formula: %1</source>
        <translation>Calculé par sa formule : %1</translation>
    </message>
    <message>
        <source>Stale: %1 is stored, the formula %2 gives %3; Parameter &gt; Recompute All brings it up to date</source>
        <translation>Périmé : %1 est enregistré, la formule %2 donne %3 ; Paramètre &gt; Tout recalculer le met à jour</translation>
    </message>
    <message>
        <source>Not computed (%1): %2</source>
        <translation>Non calculé (%1) : %2</translation>
    </message>
    <message>
        <source>Uses: %1</source>
        <translation>Utilise : %1</translation>
    </message>
    <message>
        <source>Used by: %1</source>
        <translation>Utilisé par : %1</translation>
    </message>
</context>
<context>
    <name>studio::ProductTreeModel</name>
    <message>
        <source>Publications</source>
        <translation>Publications</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Produit</translation>
    </message>
</context>
<context>
    <name>studio::QtUiView</name>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Tolerances and precisions</source>
        <translation>Tolérances et précisions</translation>
    </message>
    <message>
        <source>Multiple and authorized values</source>
        <translation>Valeurs multiples et autorisées</translation>
    </message>
    <message>
        <source>The journal being replayed answers this panel: Next Step runs its next line.</source>
        <translation>Le journal rejoué répond à ce panneau : Pas suivant exécute sa ligne suivante.</translation>
    </message>
</context>
<context>
    <name>studio::StudioController</name>
    <message>
        <source>Cannot %1: %2</source>
        <translation>Impossible de faire %1 : %2</translation>
    </message>
    <message>
        <source>%1: the product shown is read-only.</source>
        <translation>%1 : le produit affiché est en lecture seule.</translation>
    </message>
    <message>
        <source>Opened %1 at revision %2.</source>
        <translation>%1 ouvert à la révision %2.</translation>
    </message>
    <message>
        <source>Brought in revision %1 from the repository.</source>
        <translation>Révision %1 reprise du dépôt.</translation>
    </message>
    <message>
        <source>No repository is open.</source>
        <translation>Aucun dépôt n&apos;est ouvert.</translation>
    </message>
    <message>
        <source>Revision %1 reverted as revision %2.</source>
        <translation>Révision %1 annulée par la révision %2.</translation>
    </message>
    <message>
        <source>Opened %1.</source>
        <translation>%1 ouvert.</translation>
    </message>
    <message>
        <source>The product has no file yet.</source>
        <translation>Le produit n&apos;a pas encore de fichier.</translation>
    </message>
    <message>
        <source>Saved %1.</source>
        <translation>%1 enregistré.</translation>
    </message>
    <message>
        <source>%1: running.</source>
        <translation>%1 : en cours.</translation>
    </message>
    <message>
        <source>Select a parameter to edit.</source>
        <translation>Sélectionnez un paramètre à modifier.</translation>
    </message>
    <message>
        <source>Edit %1</source>
        <translation>Modifier %1</translation>
    </message>
    <message>
        <source>Publish %1</source>
        <translation>Publier %1</translation>
    </message>
    <message>
        <source>No product is open.</source>
        <translation>Aucun produit n&apos;est ouvert.</translation>
    </message>
    <message>
        <source>Nothing is selected.</source>
        <translation>Rien n&apos;est sélectionné.</translation>
    </message>
    <message>
        <source>A command is already running.</source>
        <translation>Une commande est déjà en cours.</translation>
    </message>
    <message>
        <source>%1 cannot be edited.</source>
        <translation>%1 ne peut pas être modifié.</translation>
    </message>
    <message>
        <source>%1: the module gave no command.</source>
        <translation>%1 : le module n&apos;a donné aucune commande.</translation>
    </message>
    <message>
        <source>%1 is not a command.</source>
        <translation>%1 n&apos;est pas une commande.</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 a échoué : %2</translation>
    </message>
    <message>
        <source>%1: cancelled.</source>
        <translation>%1 : annulé.</translation>
    </message>
    <message>
        <source>%1 ended: %2</source>
        <translation>%1 terminé : %2</translation>
    </message>
    <message>
        <source>%1: done.</source>
        <translation>%1 : fait.</translation>
    </message>
    <message>
        <source>%1: ended without changes.</source>
        <translation>%1 : terminé sans modification.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>%1: refused.</source>
        <translation>%1 : refusé.</translation>
    </message>
    <message>
        <source>%1 refused: %2</source>
        <translation>%1 refusé : %2</translation>
    </message>
    <message>
        <source>Sort by %1</source>
        <translation>Trier par %1</translation>
    </message>
    <message>
        <source>Reorder</source>
        <translation>Réordonner</translation>
    </message>
    <message>
        <source>Select a parameter to move.</source>
        <translation>Sélectionnez un paramètre à déplacer.</translation>
    </message>
    <message>
        <source>Move %1 up</source>
        <translation>Monter %1</translation>
    </message>
    <message>
        <source>Move %1 down</source>
        <translation>Descendre %1</translation>
    </message>
    <message>
        <source>%1 cannot be reordered.</source>
        <translation>%1 ne peut pas être réordonné.</translation>
    </message>
    <message>
        <source>%1 is already first.</source>
        <translation>%1 est déjà le premier.</translation>
    </message>
    <message>
        <source>%1 is already last.</source>
        <translation>%1 est déjà le dernier.</translation>
    </message>
    <message>
        <source>Sort by title</source>
        <translation>Trier par titre</translation>
    </message>
    <message>
        <source>Undone: %1.</source>
        <translation>Annulé : %1.</translation>
    </message>
    <message>
        <source>Redone: %1.</source>
        <translation>Rétabli : %1.</translation>
    </message>
    <message>
        <source>Recording the journal %1.</source>
        <translation>Journalisation dans %1.</translation>
    </message>
    <message>
        <source>Journal %1 written.</source>
        <translation>Journal %1 écrit.</translation>
    </message>
    <message>
        <source>Published %1 as %2.</source>
        <translation>%1 publié sous le nom %2.</translation>
    </message>
    <message>
        <source>no limits</source>
        <translation>sans limites</translation>
    </message>
    <message>
        <source>limits %1</source>
        <translation>limites %1</translation>
    </message>
    <message>
        <source>no tolerances</source>
        <translation>sans tolérances</translation>
    </message>
    <message>
        <source>tolerances %1</source>
        <translation>tolérances %1</translation>
    </message>
    <message>
        <source>title “%1”</source>
        <translation>titre « %1 »</translation>
    </message>
    <message>
        <source>role “%1”</source>
        <translation>rôle « %1 »</translation>
    </message>
    <message>
        <source>%1 changed.</source>
        <translation>%1 modifié.</translation>
    </message>
    <message>
        <source>%1: the order was already so.</source>
        <translation>%1 : l&apos;ordre était déjà celui-là.</translation>
    </message>
    <message>
        <source>Moved %1 above %2.</source>
        <translation>%1 déplacé au-dessus de %2.</translation>
    </message>
    <message>
        <source>Moved %1 below %2.</source>
        <translation>%1 déplacé en dessous de %2.</translation>
    </message>
    <message>
        <source>Sorted %1 parameters of %2 by title.</source>
        <translation>%1 paramètres de %2 triés par titre.</translation>
    </message>
    <message>
        <source>%1 stays in place: %2.</source>
        <translation>%1 reste à sa place : %2.</translation>
    </message>
    <message>
        <source>%1 more stay in place.</source>
        <translation>%1 autres restent à leur place.</translation>
    </message>
    <message>
        <source>a computed parameter does not take part in reordering</source>
        <translation>un paramètre calculé ne prend pas part au réordonnancement</translation>
    </message>
    <message>
        <source>a navigation instance does not take part in reordering</source>
        <translation>une instance de navigation ne prend pas part au réordonnancement</translation>
    </message>
    <message>
        <source>this product&apos;s settings leave parameters out of reordering</source>
        <translation>les réglages de ce produit excluent les paramètres du réordonnancement</translation>
    </message>
    <message>
        <source>%1 does not move: %2.</source>
        <translation>%1 ne bouge pas : %2.</translation>
    </message>
    <message>
        <source>it does not take part in reordering</source>
        <translation>il ne prend pas part au réordonnancement</translation>
    </message>
    <message>
        <source>Recording the journal %1 with checks.</source>
        <translation>Journalisation de %1 avec contrôles.</translation>
    </message>
    <message>
        <source>%1: published as %2.</source>
        <translation>%1 : publié sous le nom %2.</translation>
    </message>
    <message>
        <source>%1 does not take part in reordering.</source>
        <translation>%1 ne participe pas au réordonnancement.</translation>
    </message>
    <message>
        <source>Cannot restore the model: %1</source>
        <translation>Impossible de restaurer le modèle : %1</translation>
    </message>
    <message>
        <source>%1: applied; parameter writes: %2.</source>
        <translation>%1 : appliqué ; écritures de paramètres : %2.</translation>
    </message>
    <message>
        <source>this product's settings leave parameters out of reordering</source>
        <translation>les réglages de ce produit excluent les paramètres du réordonnancement</translation>
    </message>
    <message>
        <source>Remove Formula of %1</source>
        <translation>Retirer la formule de %1</translation>
    </message>
    <message>
        <source>Formula of %1</source>
        <translation>Formule de %1</translation>
    </message>
    <message>
        <source>no parameter at %1</source>
        <translation>aucun paramètre à %1</translation>
    </message>
    <message>
        <source>%1: formula removed; its value stays.</source>
        <translation>%1 : formule retirée ; sa valeur reste.</translation>
    </message>
    <message numerus="yes">
        <source>%1 = %2: %n value(s) recomputed.</source>
        <translation>
            <numerusform>%1 = %2 : %n valeur recalculée.</numerusform>
            <numerusform>%1 = %2 : %n valeurs recalculées.</numerusform>
        </translation>
    </message>
    <message>
        <source>Recompute All</source>
        <translation>Tout recalculer</translation>
    </message>
    <message numerus="yes">
        <source>Recompute All: %n value(s) brought up to date.</source>
        <translation>
            <numerusform>Tout recalculer : %n valeur mise à jour.</numerusform>
            <numerusform>Tout recalculer : %n valeurs mises à jour.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FieldHints</name>
    <message>
        <source>a length: a number, optionally with a unit such as 12.5 mm</source>
        <translation>une longueur : un nombre, suivi ou non d'une unité, par exemple 12.5 mm</translation>
    </message>
    <message>
        <source>an angle: a number, optionally with a unit such as 90 deg</source>
        <translation>un angle : un nombre, suivi ou non d'une unité, par exemple 90 deg</translation>
    </message>
    <message>
        <source>a mass: a number, optionally with a unit such as 2.5 kg</source>
        <translation>une masse : un nombre, suivi ou non d'une unité, par exemple 2.5 kg</translation>
    </message>
    <message>
        <source>a time: a number, optionally with a unit such as 30 s</source>
        <translation>une durée : un nombre, suivi ou non d'une unité, par exemple 30 s</translation>
    </message>
    <message>
        <source>an integer: digits with an optional sign, such as 12 or -3</source>
        <translation>un entier : des chiffres, précédés ou non d'un signe, par exemple 12 ou -3</translation>
    </message>
    <message>
        <source>a number such as 12.5 or -1e-3</source>
        <translation>un nombre, par exemple 12.5 ou -1e-3</translation>
    </message>
    <message>
        <source>true or false</source>
        <translation>vrai ou faux</translation>
    </message>
    <message>
        <source>a text that matches the pattern %1</source>
        <translation>un texte conforme au motif %1</translation>
    </message>
    <message>
        <source>a number such as 0.5 (a share of the value when % is ticked)</source>
        <translation>un nombre, par exemple 0.5 (une part de la valeur quand % est coché)</translation>
    </message>
    <message>
        <source>Expected: %1.</source>
        <translation>Attendu : %1.</translation>
    </message>
    <message>
        <source>“%1” is refused; expected: %2.</source>
        <translation>« %1 » est refusé ; attendu : %2.</translation>
    </message>
    <message>
        <source>a number, optionally with one of the units %1</source>
        <translation>un nombre, suivi ou non de l'une des unités %1</translation>
    </message>
</context>
<context>
    <name>zundrel::ExchangeText</name>
    <message>
        <source>No product is open.</source>
        <translation>Aucun produit n’est ouvert.</translation>
    </message>
    <message>
        <source>A command is already running.</source>
        <translation>Une commande est déjà en cours.</translation>
    </message>
    <message>
        <source>this field is edited in the panel</source>
        <translation>ce champ se modifie dans le panneau</translation>
    </message>
    <message>
        <source>the panel did not take it</source>
        <translation>le panneau ne l’a pas accepté</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not one of: %2</source>
        <translation>« %1 » n’est pas l’une des valeurs : %2</translation>
    </message>
    <message>
        <source>line %1, column %2: byte %3 is not UTF-8 text (save the file as UTF-8)</source>
        <translation>ligne %1, colonne %2 : l’octet %3 n’est pas du texte UTF-8 (enregistrez le fichier en UTF-8)</translation>
    </message>
    <message>
        <source>line %1, column %2: a NUL byte, which no text holds</source>
        <translation>ligne %1, colonne %2 : un octet NUL, qu’aucun texte ne contient</translation>
    </message>
    <message>
        <source>line %1: a quoted field is never closed</source>
        <translation>ligne %1 : un champ entre guillemets n’est jamais fermé</translation>
    </message>
    <message>
        <source>line %1: text after a closing quote</source>
        <translation>ligne %1 : du texte après un guillemet fermant</translation>
    </message>
    <message>
        <source>no parameter at this path</source>
        <translation>aucun paramètre à ce chemin</translation>
    </message>
    <message>
        <source>a list of several values is edited in the panel</source>
        <translation>une liste de plusieurs valeurs se modifie dans le panneau</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>le fichier est vide</translation>
    </message>
    <message>
        <source>line 1: column %1 &apos;%2&apos; is not one of: %3</source>
        <translation>ligne 1 : la colonne %1 « %2 » n’est pas l’une de : %3</translation>
    </message>
    <message>
        <source>line 1: columns %1 and %2 are both &apos;%3&apos;: keep one of them</source>
        <translation>ligne 1 : les colonnes %1 et %2 sont toutes deux « %3 » : gardez-en une</translation>
    </message>
    <message>
        <source>line 1: no column named &quot;path&quot;</source>
        <translation>ligne 1 : aucune colonne nommée « path »</translation>
    </message>
    <message>
        <source>lines %1 and %2 both name %3: keep one of them</source>
        <translation>les lignes %1 et %2 nomment toutes deux %3 : gardez-en une</translation>
    </message>
    <message>
        <source>a navigation instance of %1, whose line %2 asks for another %3: keep one of the two lines</source>
        <translation>une instance de navigation de %1, dont la ligne %2 demande une autre valeur de « %3 » : gardez l’une des deux lignes</translation>
    </message>
    <message>
        <source>%1 rows pasted into %2 selected rows: select as many rows as were copied (or paste one row into all), or paste rows that carry their ids, as Copy writes them</source>
        <translation>%1 lignes collées dans %2 lignes sélectionnées : sélectionnez autant de lignes que copiées (ou collez une ligne dans toutes), ou collez des lignes qui portent leurs identifiants, comme Copier les écrit</translation>
    </message>
    <message>
        <source>row %1: row %2 has the id %3 too</source>
        <translation>ligne %1 : la ligne %2 a aussi l’identifiant %3</translation>
    </message>
    <message>
        <source>row %1: no selected row has the id %2</source>
        <translation>ligne %1 : aucune ligne sélectionnée n’a l’identifiant %2</translation>
    </message>
    <message>
        <source>row %1: the id %2 names several selected rows (%3)</source>
        <translation>ligne %1 : l’identifiant %2 désigne plusieurs lignes sélectionnées (%3)</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
</context>
<context>
    <name>studio::TableScope</name>
    <message>
        <source>Show &amp;All Parameters</source>
        <translation>&amp;Tous les paramètres</translation>
    </message>
    <message>
        <source>The table shows every parameter of the product, object by object</source>
        <translation>Le tableau montre chaque paramètre du produit, objet par objet</translation>
    </message>
</context>
<context>
    <name>studio::ConflictRecovery</name>
    <message>
        <source>Not committed</source>
        <translation>Non enregistré dans le dépôt</translation>
    </message>
    <message>
        <source>Apply A&amp;gain</source>
        <translation>Appliquer à &amp;nouveau</translation>
    </message>
    <message>
        <source>Opens the panel of the edit the repository refused, with what you typed in it</source>
        <translation>Ouvre le panneau de la modification que le dépôt a refusée, avec ce que vous y aviez tapé</translation>
    </message>
    <message>
        <source>What you typed in %1 is kept: Edit &gt; Apply Again opens the panel with it once the product shows what the repository holds.</source>
        <translation>Ce que vous avez tapé dans %1 est gardé : Édition &gt; Appliquer à nouveau ouvre le panneau avec, une fois que le produit montre ce que contient le dépôt.</translation>
    </message>
</context>
<context>
    <name>studio::LineActions</name>
    <message>
        <source>Co&amp;mpare With...</source>
        <translation>Co&amp;mparer avec...</translation>
    </message>
    <message>
        <source>Shows the product beside a model file, or a head, a branch, a version or a revision of a repository, the fields that differ marked</source>
        <translation>Affiche le produit à côté d’un fichier modèle, ou d’une tête, d’une branche, d’une version ou d’une révision d’un dépôt, les champs qui diffèrent marqués</translation>
    </message>
    <message>
        <source>Mer&amp;ge...</source>
        <translation>Fusi&amp;onner...</translation>
    </message>
    <message>
        <source>Merges a branch or a version of the product into the line shown, field by field</source>
        <translation>Fusionne une branche ou une version du produit dans la ligne affichée, champ par champ</translation>
    </message>
    <message>
        <source>Compare With</source>
        <translation>Comparer avec</translation>
    </message>
    <message>
        <source>A model file, or URL#ROOT, URL#ROOT@NAME or URL#ROOT@N:</source>
        <translation>Un fichier modèle, ou URL#RACINE, URL#RACINE@NOM ou URL#RACINE@N :</translation>
    </message>
    <message>
        <source>Cannot compare</source>
        <translation>Comparaison impossible</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>Fusionner</translation>
    </message>
    <message>
        <source>The branch or version merged into the line shown:</source>
        <translation>La branche ou la version fusionnée dans la ligne affichée :</translation>
    </message>
    <message>
        <source>Nothing to merge: the line has every change of %1.</source>
        <translation>Rien à fusionner : la ligne a déjà toutes les modifications de %1.</translation>
    </message>
    <message>
        <source>Merged %1 as revision %2.</source>
        <translation>%1 fusionné en révision %2.</translation>
    </message>
    <message>
        <source>Not merged</source>
        <translation>Non fusionné</translation>
    </message>
</context>
<context>
    <name>studio::CompareModel</name>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>réglages</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Chemin</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>Champ</translation>
    </message>
</context>
<context>
    <name>studio::CompareDialog</name>
    <message numerus="yes">
        <source>%n field(s) differ, marked.</source>
        <translation>
            <numerusform>%n champ diffère, marqué.</numerusform>
            <numerusform>%n champs diffèrent, marqués.</numerusform>
        </translation>
    </message>
    <message>
        <source>Compare %1 with %2</source>
        <translation>Comparer %1 avec %2</translation>
    </message>
    <message>
        <source>The two are the same.</source>
        <translation>Les deux sont identiques.</translation>
    </message>
    <message>
        <source>&amp;Differences only</source>
        <translation>&amp;Différences seulement</translation>
    </message>
</context>
<context>
    <name>studio::MergeDialog</name>
    <message>
        <source>%1
%2 at %3, revision %4</source>
        <translation>%1
%2 le %3, révision %4</translation>
    </message>
    <message>
        <source>Merge %1 into %2</source>
        <translation>Fusionner %1 dans %2</translation>
    </message>
    <message>
        <source>Both sides changed these fields since they parted. Choose for each the side to take: ours is %1, theirs %2. Nothing is written until every one is chosen.</source>
        <translation>Les deux côtés ont modifié ces champs depuis qu’ils se sont séparés. Choisissez pour chacun le côté à garder : le nôtre est %1, le leur %2. Rien n’est écrit avant que chacun soit choisi.</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Chemin</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>Champ</translation>
    </message>
    <message>
        <source>Ancestor</source>
        <translation>Ancêtre</translation>
    </message>
    <message>
        <source>Ours</source>
        <translation>Le nôtre</translation>
    </message>
    <message>
        <source>Theirs</source>
        <translation>Le leur</translation>
    </message>
    <message>
        <source>Take</source>
        <translation>Garder</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>réglages</translation>
    </message>
    <message>
        <source>the whole node</source>
        <translation>le nœud entier</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Choisir...</translation>
    </message>
    <message>
        <source>&amp;Merge</source>
        <translation>&amp;Fusionner</translation>
    </message>
</context>
</TS>
