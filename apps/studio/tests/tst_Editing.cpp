// Editing a parameter in the studio through the real Qt widgets of the module's edit panel.
// What a person types and presses ends in the model, and refused entries leave the panel open.
#include "ParameterTableModel.h"
#include "StudioTestSupport.h"
#include "VidValidatorAdapter.h"

#include "Platform/UiModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>

using namespace studio;
using namespace studio::test;

// Types, clicks and presses keys in the Qt widgets of the edit panel and then compares the stored
// parameter, the warnings and the state of the command. The usual path is: select a parameter,
// trigger the edit action, find a control by its UI model name, type into it, and end with Enter,
// OK, Cancel or Escape. A command that no longer runs means that the panel was accepted or
// cancelled; one still running after OK means that the entry was refused. Lengths are typed in the
// display unit but stored in metres. The last tests compare the typing rules of the Qt editor with
// those of the UI model.
class Editing : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void typedLengthEndsInTheModel_data();
  void typedLengthEndsInTheModel();
  void refusedEntryWarnsAndKeepsThePanelOpen();
  void okEndsTheEditingOfTheFieldBeingTyped_data();
  void okEndsTheEditingOfTheFieldBeingTyped();
  void anotherControlEndsTheEditingFirst();
  void cancelAndEscapeChangeNothing_data();
  void cancelAndEscapeChangeNothing();
  void editStartsFromTheKeyboardAndTheMenu_data();
  void editStartsFromTheKeyboardAndTheMenu();
  void checkBoxesAndCombosStayInStep();
  void tableFollowsAnAppliedEdit();
  void nameValidatorRefusesCharactersAsTheModelDoes();
  void typedTextIsTheRunnersText_data();
  void typedTextIsTheRunnersText();

private:
  static void OpenEditPanel(StudioHarness& harness, const std::string& path);
  static void TypeInto(QLineEdit& editor, const QString& text);
};

void Editing::initTestCase() {
  STUDIO_REQUIRE_PLATFORM();
}

// Leaves the panel open with its command running. A failed check returns from this helper only, so
// the calling test goes on and may then find no control.
void Editing::OpenEditPanel(StudioHarness& harness, const std::string& path) {
  harness.SelectParameter(path);
  harness.Window().findChild<QAction*>("actionEdit")->trigger();
  QVERIFY(harness.FrontDialog());
  QVERIFY(harness.FrontDialog()->isVisible());
}

// Empties the field with a real key press before typing, so that a validator judges each character
// against the text typed so far. It does not end the editing: the caller does that with Enter, Tab
// or a click elsewhere.
void Editing::TypeInto(QLineEdit& editor, const QString& text) {
  editor.setFocus();
  editor.selectAll();
  QTest::keyClick(&editor, Qt::Key_Backspace);
  QTest::keyClicks(&editor, text);
}

void Editing::typedLengthEndsInTheModel_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("pressEnter");
  QTest::addColumn<double>("metres");
  // Stored values are in metres: 150 mm gives 0.15 and 75.5 mm gives 0.0755. The unit typed in
  // "20cm" wins over the display unit and gives 0.2; read as millimetres it would give 0.02.
  QTest::newRow("millimetres, Enter") << "150" << true << 0.15;
  QTest::newRow("millimetres, OK button") << "75.5" << false << 0.0755;
  QTest::newRow("with its own unit") << "20cm" << true << 0.2;
}

void Editing::typedLengthEndsInTheModel() {
  QFETCH(QString, typed);
  QFETCH(bool, pressEnter);
  QFETCH(double, metres);
  StudioHarness harness;
  OpenEditPanel(harness, "Bracket/Length");
  QLineEdit* value = harness.PanelEditor("PlmParamValueEditor");
  QVERIFY(value);
  // The stored 0.12 m is shown as 120, which proves that the field works in millimetres before
  // anything is typed.
  QCOMPARE(value->text(), QString("120"));

  TypeInto(*value, typed);
  if (pressEnter) {
    QTest::keyClick(value, Qt::Key_Return);
  } else {
    QTest::keyClick(value, Qt::Key_Tab); // leaving the field finishes the editing
    auto* buttons = harness.FrontDialog()->findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }

  // Checked before the value, so that a refused entry fails with the text of its warnings and not
  // just with a wrong number.
  QVERIFY2(harness.Warnings().isEmpty(), qPrintable(harness.Warnings().join("; ")));
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  // QCOMPARE allows doubles a tiny relative difference, so the conversion from millimetres need
  // not give the very same bits as the literal.
  QCOMPARE(harness.ParameterValue("Bracket/Length"), metres);
  QVERIFY(harness.Window().isWindowModified());
}

void Editing::refusedEntryWarnsAndKeepsThePanelOpen() {
  StudioHarness harness;
  OpenEditPanel(harness, "Bracket/Length");
  QLineEdit* value = harness.PanelEditor("PlmParamValueEditor");
  QVERIFY(value);
  TypeInto(*value, "400"); // above the upper limit of 250 mm
  // OK is clicked with no Tab before it, so the field is still being edited when the button is
  // pressed.
  auto* buttons = harness.FrontDialog()->findChild<QDialogButtonBox*>();
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);

  // Exactly one warning: the end of editing and the OK button must not both report the same entry.
  QCOMPARE(harness.Warnings().size(), 1);
  QVERIFY(harness.Controller().Session().IsCommandRunning());
  QVERIFY(harness.FrontDialog() && harness.FrontDialog()->isVisible());
  // The model still holds the 120 mm it was loaded with; the refused 400 never reached it.
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);

  // The panel is still usable: a good value goes through.
  TypeInto(*harness.PanelEditor("PlmParamValueEditor"), "200");
  QTest::keyClick(harness.PanelEditor("PlmParamValueEditor"), Qt::Key_Return);
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.2);
}

// A person types and presses OK or Enter at once: the entry is checked as its end of editing
// checks it, and a refused one keeps the dialog open with the field reset.
void Editing::okEndsTheEditingOfTheFieldBeingTyped_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("pressEnter");
  QTest::addColumn<bool>("refused");
  QTest::addColumn<double>("stored");
  // For the refused rows the last column is the value the file already had, 0.5; for the others it
  // is the new one, 12 mm or 0.012 m.
  QTest::newRow("letters in a Real, OK") << "Part/Ratio"
                                         << "abc" << false << true << 0.5;
  QTest::newRow("letters in a Real, Enter") << "Part/Ratio"
                                            << "abc" << true << true << 0.5;
  QTest::newRow("a length in the display unit, OK") << "Part/Width"
                                                    << "12" << false << false << 0.012;
  QTest::newRow("a length in the display unit, Enter") << "Part/Width"
                                                       << "12" << true << false << 0.012;
}

void Editing::okEndsTheEditingOfTheFieldBeingTyped() {
  QFETCH(QString, path);
  QFETCH(QString, typed);
  QFETCH(bool, pressEnter);
  QFETCH(bool, refused);
  QFETCH(double, stored);
  StudioHarness harness("entries.zmodel.json");
  OpenEditPanel(harness, path.toStdString());
  QLineEdit* value = harness.PanelEditor("PlmParamValueEditor");
  QVERIFY(value);
  TypeInto(*value, typed);
  if (pressEnter) {
    QTest::keyClick(value, Qt::Key_Return);
  } else {
    auto* buttons = harness.FrontDialog()->findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }

  // The flag gives the whole outcome: refused means one warning, a command still running and the
  // old value; accepted means no warning, an ended command and the new value.
  QCOMPARE(harness.Warnings().size(), refused ? 1 : 0);
  QCOMPARE(harness.Controller().Session().IsCommandRunning(), refused);
  QCOMPARE(harness.ParameterValue(path.toStdString()), stored);
  // After an accepted entry the command is over, so the checks on the open dialog below are for
  // refused rows only.
  if (!refused) return;
  QVERIFY(harness.FrontDialog() && harness.FrontDialog()->isVisible());
  // The field falls back to "0", not to the stored 0.5, so for now the panel and the model differ.
  QCOMPARE(harness.PanelEditor("PlmParamValueEditor")->text(), QString("0"));
  // The reset field is an entry like any other: OK now takes it.
  auto* buttons = harness.FrontDialog()->findChild<QDialogButtonBox*>();
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  // Accepting the panel now stores the 0 it shows, and the 0.5 that outlived the refusal is
  // replaced.
  QCOMPARE(harness.ParameterValue(path.toStdString()), 0.0);
}

// Clicking a check box while "abc" is still in the value field has two effects in order: the entry
// is refused with one warning and reset, then the click takes effect on the box.
void Editing::anotherControlEndsTheEditingFirst() {
  StudioHarness harness("entries.zmodel.json");
  OpenEditPanel(harness, "Part/Ratio");
  TypeInto(*harness.PanelEditor("PlmParamValueEditor"), "abc");
  QTest::mouseClick(harness.PanelWidget("MinimalValueChkBox"), Qt::LeftButton);
  QCOMPARE(harness.Warnings().size(), 1);
  QCOMPARE(harness.PanelEditor("PlmParamValueEditor")->text(), QString("0"));
  // The click itself goes on.
  QVERIFY(harness.PanelWidget("PlmParamMinimalValueEditor")->isEnabled());
}

void Editing::cancelAndEscapeChangeNothing_data() {
  QTest::addColumn<bool>("escape");
  QTest::newRow("Cancel button") << false;
  QTest::newRow("Escape key") << true;
}

// The typed 90 is left in the field when the panel is cancelled, by button or by key. Both ways
// must end the command with the same notification and leave no trace: same value, no modified mark
// and no undo step.
void Editing::cancelAndEscapeChangeNothing() {
  QFETCH(bool, escape);
  StudioHarness harness;
  OpenEditPanel(harness, "Bracket/Length");
  QLineEdit* value = harness.PanelEditor("PlmParamValueEditor");
  TypeInto(*value, "90");
  if (escape) {
    // The key goes to the editor that is being typed in, where a person's Escape would arrive, and
    // has to close the dialog from there.
    QTest::keyClick(value, Qt::Key_Escape);
  } else {
    auto* buttons = harness.FrontDialog()->findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  }
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  QCOMPARE(harness.Controller().Session().LastNotification(), std::string("ZundrelCancelNotification"));
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);
  QVERIFY(!harness.Window().isWindowModified());
  QVERIFY(!harness.Controller().CanUndo());
}

void Editing::editStartsFromTheKeyboardAndTheMenu_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Enter in the table") << "enter";
  QTest::newRow("double-click") << "double-click";
  QTest::newRow("F2 shortcut") << "f2";
}

// Starts from a selected row and opens the panel in three ways. The title field reading "Width"
// shows that the panel opened on the selected parameter and not just on some parameter.
void Editing::editStartsFromTheKeyboardAndTheMenu() {
  QFETCH(QString, how);
  StudioHarness harness;
  harness.SelectParameter("Bracket/Width");
  QTableView& table = harness.Window().Table();
  // The id's cell: a double-click on a value, title or description edits that cell instead.
  QModelIndex cell = table.model()->index(table.currentIndex().row(), ParameterTableModel::IdColumn);
  if (how == "enter") {
    QTest::keyClick(&table, Qt::Key_Return);
  } else if (how == "f2") {
    // Through the window system, as a person's key press goes: shortcuts are looked up there.
    QVERIFY(QTest::qWaitForWindowActive(&harness.Window()));
    QTest::keyClick(harness.Window().windowHandle(), Qt::Key_F2);
  } else {
    // visualRect answers in the viewport's coordinates, so the clicks go to the viewport and not
    // to the table itself.
    QPoint centre = table.visualRect(cell).center();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
  }
  QVERIFY(harness.Controller().Session().IsCommandRunning());
  QLineEdit* title = harness.PanelEditor("PlmParamTitleEditor");
  QVERIFY(title);
  QCOMPARE(title->text(), QString("Width"));
}

// Covers both directions: a click on a Qt widget must change the UI model, and what the panel does
// in answer must show in other Qt widgets. Enter then applies everything, and the stored parameter
// is compared with what the widgets showed.
void Editing::checkBoxesAndCombosStayInStep() {
  StudioHarness harness;
  OpenEditPanel(harness, "Bracket/Length");
  auto* lowerLimit = qobject_cast<QCheckBox*>(harness.PanelWidget("MinimalValueChkBox"));
  auto* units = qobject_cast<QComboBox*>(harness.PanelWidget("DisplayUnitCombo"));
  QVERIFY(lowerLimit && units);
  QVERIFY(lowerLimit->isChecked());
  QVERIFY(harness.PanelWidget("PlmParamMinimalValueEditor")->isEnabled());
  QCOMPARE(units->count(), 6); // the length units
  QCOMPARE(units->currentIndex(), 0);
  // isVisibleTo asks whether the combo was hidden itself, whatever the state of the dialog around
  // it. A length has no use for a Boolean choice, so it has to be hidden.
  QVERIFY(!harness.PanelWidget("BooleanCombo")->isVisibleTo(harness.FrontDialog()));

  // The user's click reaches the panel, and the panel's answer reaches the other widgets.
  QTest::mouseClick(lowerLimit, Qt::LeftButton);
  // Unticking the lower limit has to disable its editor and clear its text too.
  QVERIFY(!lowerLimit->isChecked());
  QVERIFY(!harness.PanelWidget("PlmParamMinimalValueEditor")->isEnabled());
  QVERIFY(harness.PanelEditor("PlmParamMinimalValueEditor")->text().isEmpty());

  units->setFocus();
  // Down on a closed combo box moves the choice by one line, from 0 to 1, without opening the
  // list.
  QTest::keyClick(units, Qt::Key_Down); // metres, after millimetres
  QCOMPARE(units->currentIndex(), 1);
  QTest::keyClick(harness.PanelEditor("PlmParamValueEditor"), Qt::Key_Return);
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  // ParameterField gives JSON text, so a string comes with its quotes.
  QCOMPARE(harness.ParameterField("Bracket/Length", "displayUnit"), std::string("\"m\""));
  // The display unit changes only how the length is shown: the stored 0.12 is in metres before and
  // after.
  QCOMPARE(harness.ParameterValue("Bracket/Length"), 0.12);
  // Removing the lower limit must leave the upper one in place.
  QVERIFY(!harness.ParameterField("Bracket/Length", "max").empty());
  // The platform may leave the limit out or write it with mode 0; both count here as no lower
  // limit.
  std::string lower = harness.ParameterField("Bracket/Length", "min");
  QVERIFY2(lower.empty() || lower.find("\"mode\":0") != std::string::npos, lower.c_str());
}

// Edits the title instead of the value. The path stays "Bracket/Width", so the row can still be
// found by it after the change.
void Editing::tableFollowsAnAppliedEdit() {
  StudioHarness harness;
  OpenEditPanel(harness, "Bracket/Width");
  QLineEdit* title = harness.PanelEditor("PlmParamTitleEditor");
  TypeInto(*title, "Plate width");
  QTest::keyClick(title, Qt::Key_Return);
  QVERIFY(!harness.Controller().Session().IsCommandRunning());
  QTableView& table = harness.Window().Table();
  int row = harness.Window().TableModel().RowOf("Bracket/Width");
  QCOMPARE(table.model()->index(row, 1).data().toString(), QString("Plate width"));
  // contains() minds the case, and the new title "Plate width" has a small w, so the match cannot
  // come from the title alone.
  QVERIFY(harness.Controller().GetStatus().contains("Width"));
}

void Editing::nameValidatorRefusesCharactersAsTheModelDoes() {
  StudioHarness harness;
  harness.SelectParameter("Bracket/Width");
  harness.Window().findChild<QAction*>("actionPublish")->trigger();
  QLineEdit* name = harness.PanelEditor("ParamEditor");
  QVERIFY(name);
  // The four signs ! : < > are refused one by one as they are typed, while the letters around them
  // go in, leaving "abcde".
  TypeInto(*name, "a!b:c<d>e");
  QCOMPARE(name->text(), QString("abcde"));
  // The field takes the first 100 characters and refuses the 20 that follow; what was already
  // typed stays.
  TypeInto(*name, QString(120, 'x'));
  QCOMPARE(name->text().size(), 100);
}

namespace {

/// Refuses "#" and any text holding more than two digits.
class TwoDigitsAtMost : public QORVidValidator {
public:
  // Looks at one character without its context, so "#" is refused wherever it is typed.
  int ValidateCharacter(unsigned int code) override { return code == '#' ? Invalid : Acceptable; }
  // Looks at the whole text as it would be after the key press. Counting bytes is enough for
  // digits, because in UTF-8 the bytes of a longer character never fall in the range of '0' to
  // '9'.
  int ValidateText(const QORUnicodeString& text) override {
    const std::string& bytes = text.Utf8();
    return std::count_if(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; }) > 2 ? Invalid
                                                                                                      : Acceptable;
  }
};

} // namespace

void Editing::typedTextIsTheRunnersText_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::newRow("refused characters") << "a#b#c"
                                      << "abc";
  // "r1s2t" holds two digits, so 3 would be the third and is refused. The u still goes in, since
  // the text keeps two digits, and 4 is refused like 3, which leaves "r1s2tu".
  QTest::newRow("a text the validator refuses") << "r1s2t3u4"
                                                << "r1s2tu";
  QTest::newRow("nothing refused") << "x9"
                                   << "x9";
}

// Sends the same text through a Qt line edit with the adapter and through qor::TypedText on a UI
// model editor. Both must give the expected text, so a change to either side's typing rule shows
// up here.
void Editing::typedTextIsTheRunnersText() {
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  // Declared before the line edit, so this handle is released only after the edit and the adapter
  // it owns are gone.
  auto validator = QORHandle<QORVidValidator>::Adopt(new TwoDigitsAtMost);
  QLineEdit edit;
  // setValidator does not take ownership; the adapter is deleted with the edit because the edit is
  // its parent.
  edit.setValidator(new VidValidatorAdapter(validator.get(), &edit));
  edit.show();
  TypeInto(edit, typed);
  QCOMPARE(edit.text(), shown);

  // The UI model's half needs no Qt widget: the editor has no parent and gets the same validator
  // object.
  auto model = QORHandle<QORVidCtlLineEditor>::Adopt(new QORVidCtlLineEditor(nullptr, "Editor"));
  model->SetValidator(validator.get());
  QCOMPARE(QString::fromStdString(qor::TypedText(*model, QORUnicodeString(typed.toStdString())).Utf8()), shown);
}

QTEST_MAIN(Editing)
#include "tst_Editing.moc"
