// The studio's language.
// The window's own texts from its translation, and the module's panels from the catalogs of the
// chosen locale, for panels opened after the choice.
#include "RepositoryDialog.h"
#include "StudioTestSupport.h"

#include <QAction>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

using namespace studio;
using namespace studio::test;

class Language : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void chosenLanguage_data();
  void chosenLanguage();
  void theRepositoryDialogsLabelsCarryTheirKeys();
};

void Language::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
}

void Language::chosenLanguage_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("fileMenu");
  QTest::addColumn<QString>("panelTitle");
  QTest::addColumn<QString>("titleLabel");
  // Length and Bracket come from the model and stay the same in both rows; the words around them
  // change.
  QTest::newRow("French") << "actionFrench"
                          << "fr" << QString::fromUtf8("&Fichier") << QString::fromUtf8("Modifier Length — Bracket")
                          << "Titre";
  QTest::newRow("back to English") << "actionEnglish"
                                   << "en"
                                   << "&File" << QString::fromUtf8("Edit Length — Bracket") << "Title";
}

void Language::chosenLanguage() {
  QFETCH(QString, action);
  QFETCH(QString, locale);
  QFETCH(QString, fileMenu);
  QFETCH(QString, panelTitle);
  QFETCH(QString, titleLabel);
  StudioHarness harness;
  harness.Window().findChild<QAction*>("actionFrench")->trigger(); // start from the other language
  harness.Window().findChild<QAction*>(action)->trigger();

  QCOMPARE(QString::fromStdString(harness.Controller().Session().GetSettings().locale), locale);
  QCOMPARE(harness.Window().menuBar()->actions().front()->text(), fileMenu);
  harness.SelectParameter("Bracket/Length");
  harness.Window().findChild<QAction*>("actionEdit")->trigger();
  // Stops here when no panel opened, before the lines below dereference it.
  QVERIFY(harness.FrontDialog());
  QCOMPARE(harness.FrontDialog()->windowTitle(), panelTitle);
  auto* label = qobject_cast<QLabel*>(harness.PanelWidget("PlmParamTitle"));
  // The cast gives null for a missing widget as well as for one that isn't a QLabel.
  QVERIFY(label);
  // The label carries its Alt mnemonic.
  QCOMPARE(label->text().remove(QLatin1Char('&')), titleLabel);
}

void Language::theRepositoryDialogsLabelsCarryTheirKeys() {
  // In French: every label of the dialog is a field's, so that its & is the field's key (Alt+D,
  // Alt+P) and never shows as a character.
  StudioHarness harness;
  harness.Window().findChild<QAction*>("actionFrench")->trigger();
  QApplication::processEvents();
  RepositoryDialog dialog(QString(), &harness.Window());
  const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
  int keyed = 0;
  for (QLabel* label : labels) {
    if (!label->text().contains(QLatin1Char('&'))) continue;
    ++keyed;
    QVERIFY2(label->buddy(), qPrintable(label->text() + " has no field: its & shows"));
  }
  QCOMPARE(keyed, 2);
  auto* url = dialog.findChild<QLineEdit*>("RepositoryUrl");
  QVERIFY(url);
  const auto found = std::find_if(labels.begin(), labels.end(), [url](QLabel* label) { return label->buddy() == url; });
  QVERIFY(found != labels.end());
  QCOMPARE((*found)->text(), QString::fromUtf8("&Dépôt :"));
}

QTEST_MAIN(Language)
#include "tst_Language.moc"
