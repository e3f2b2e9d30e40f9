<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>studio::MainWindow</name>
    <message>
        <source>Zundrel models (*.zmodel.json);;All files (*)</source>
        <translation>Modèles Zundrel (*.zmodel.json);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Zundrel journals (*.zjl);;All files (*)</source>
        <translation>Journaux Zundrel (*.zjl);;Tous les fichiers (*)</translation>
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
        <source>&amp;Record Journal...</source>
        <translation>Enregistrer un &amp;journal...</translation>
    </message>
    <message>
        <source>Re&amp;play Journal...</source>
        <translation>Re&amp;jouer un journal...</translation>
    </message>
    <message>
        <source>S&amp;top Replay</source>
        <translation>&amp;Arrêter la relecture</translation>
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
        <source>Journal</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Produit</translation>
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
        <source>Recording %1</source>
        <translation>Enregistrement de %1</translation>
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
        <source>Cannot record the journal</source>
        <translation>Impossible d&apos;enregistrer le journal</translation>
    </message>
    <message>
        <source>Record Journal</source>
        <translation>Enregistrer un journal</translation>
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
</context>
<context>
    <name>studio::StudioController</name>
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
        <source>%1: published as %2.</source>
        <translation>%1 : publié sous le nom %2.</translation>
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
        <source>%1 does not take part in reordering.</source>
        <translation>%1 ne participe pas au réordonnancement.</translation>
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
        <source>Cannot restore the model: %1</source>
        <translation>Impossible de restaurer le modèle : %1</translation>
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
        <translation>Enregistrement du journal %1.</translation>
    </message>
    <message>
        <source>Journal %1 written.</source>
        <translation>Journal %1 écrit.</translation>
    </message>
    <message>
        <source>%1: applied; parameter writes: %2.</source>
        <translation>%1 : appliqué ; écritures de paramètres : %2.</translation>
    </message>
</context>
</TS>
