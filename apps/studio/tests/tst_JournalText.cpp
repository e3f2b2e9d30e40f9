// The journal lines the studio's recorder writes.
// Selections only before the commands they serve, one `type` for successive typing, and texts
// that the journal reader reads back as typed.
#include "Journal/JournalSyntax.h"
#include "JournalRecorder.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

using namespace studio;

// Drives the recorder directly, with no window, and checks the exact text of the files it leaves.
// Each test has a temporary folder of its own.
class JournalText : public QObject {
  Q_OBJECT

private slots:
  void recorderWritesSelectionBeforeItsCommand();
  void recorderWritesTypingOnceWithTheTextItLeft();
  void typedTextsReadBack_data();
  void typedTextsReadBack();
  void recorderWritesAsEverySaveDoes();

private:
  static QString ReadAll(const QString& file);
};

// Opens the file anew at each call, so it can also look at a journal that is still being recorded.
// A file that can't be opened gives an empty string.
QString JournalText::ReadAll(const QString& file) {
  std::ifstream in(file.toStdString());
  std::stringstream text;
  text << in.rdbuf();
  return QString::fromStdString(text.str());
}

// A selection is held back until a command needs it. Width is replaced by Length before any
// command comes, so it never reaches the file.
void JournalText::recorderWritesSelectionBeforeItsCommand() {
  QTemporaryDir folder;
  QString journal = folder.filePath("session.zjl");
  JournalRecorder recorder;
  std::string error;
  QVERIFY(recorder.Start(journal.toStdString(), error));
  recorder.RecordModel(folder.filePath("bracket.zmodel.json").toStdString());
  recorder.RecordSelection({"Bracket/Width"});
  recorder.RecordSelection({"Bracket/Length"}); // only the selection a command acts on counts
  recorder.RecordCommand({"edit"});
  // Rejecting an edit is written as `cancel`, with no selection line before it.
  recorder.RecordEvent(UserEvent{UserEventKind::Reject, {}, {}, -1});
  recorder.RecordCommand({"publish"}); // same selection: not written again
  recorder.RecordSelection({"Bracket/Arm.1/Thickness"});
  // "Length Ref" contains a space, so it is quoted in the journal; the plain words are not.
  recorder.RecordCommand({"reorder", "order", "Thickness", "Length Ref"});
  recorder.RecordModel(folder.filePath("bracket.zmodel.json").toStdString());
  // No selection is recorded after the second model, yet the last one, Arm.1/Thickness, must be
  // written again before this command.
  recorder.RecordCommand({"edit"}); // a new model is a new session: select again
  recorder.Stop();
  QCOMPARE(ReadAll(journal), QString("# Recorded by Zundrel Studio\n"
                                     "model bracket.zmodel.json\n"
                                     "select Bracket/Length\n"
                                     "edit\n"
                                     "cancel\n"
                                     "publish\n"
                                     "select Bracket/Arm.1/Thickness\n"
                                     "reorder order Thickness \"Length Ref\"\n"
                                     "model bracket.zmodel.json\n"
                                     "select Bracket/Arm.1/Thickness\n"
                                     "edit\n"));
}

// Typing is held back like a selection, and only the last text for an editor is written.
void JournalText::recorderWritesTypingOnceWithTheTextItLeft() {
  QTemporaryDir folder;
  QString journal = folder.filePath("typing.zjl");
  JournalRecorder recorder;
  std::string error;
  QVERIFY(recorder.Start(journal.toStdString(), error));
  // Each event carries the whole text so far, not the key pressed, so "1", "15" and "150" come
  // down to one line with "150".
  for (const char* text : {"1", "15", "150"}) {
    recorder.RecordEvent(UserEvent{UserEventKind::Type, "PlmParamValueEditor", text, -1});
  }
  // Typing in another editor ends the typing before it, so the "150" line is written ahead of this
  // one.
  recorder.RecordEvent(UserEvent{UserEventKind::Type, "PlmParamTitleEditor", "L", -1});
  // The pending "L" must be written before the finish line, or a replay would finish the editor
  // without its text.
  recorder.RecordEvent(UserEvent{UserEventKind::Finish, "PlmParamTitleEditor", {}, -1});
  recorder.RecordEvent(UserEvent{UserEventKind::Type, "PlmParamRoleEditor", "Role", -1});
  recorder.Stop(); // pending typing is written on stop
  QCOMPARE(ReadAll(journal), QString("# Recorded by Zundrel Studio\n"
                                     "type PlmParamValueEditor \"150\"\n"
                                     "type PlmParamTitleEditor \"L\"\n"
                                     "finish PlmParamTitleEditor\n"
                                     "type PlmParamRoleEditor \"Role\"\n"));
}

// Each text is one that careless quoting would damage: split at a space, ended early by a quote,
// dropped when empty, or taken for a comment at the hash sign.
void JournalText::typedTextsReadBack_data() {
  QTest::addColumn<QString>("typed");
  QTest::newRow("spaces") << "Bend angle";
  QTest::newRow("quotes and backslashes") << R"(say "\hi\")";
  QTest::newRow("empty") << "";
  QTest::newRow("non-ASCII") << QString::fromUtf8("Épaisseur ≤ 3 mm");
  QTest::newRow("hash sign") << "# not a comment";
}

// Records a text and reads it back with the journal's own reader, so writer and reader are checked
// against each other instead of against a fixed spelling.
void JournalText::typedTextsReadBack() {
  QFETCH(QString, typed);
  QTemporaryDir folder;
  QString journal = folder.filePath("texts.zjl");
  JournalRecorder recorder;
  std::string error;
  QVERIFY(recorder.Start(journal.toStdString(), error));
  recorder.RecordModel(folder.filePath("bracket.zmodel.json").toStdString());
  recorder.RecordEvent(UserEvent{UserEventKind::Type, "PlmParamTitleEditor", typed.toStdString(), -1});
  recorder.Stop();

  zundrel::ParsedJournal parsed = zundrel::ReadJournal(journal.toStdString());
  QVERIFY2(parsed.Ok(), parsed.error.c_str());
  // The model and type commands; the header line is a comment and doesn't count.
  QCOMPARE(parsed.commands.size(), std::size_t(2));
  QCOMPARE(parsed.commands[1].verb, zundrel::Verb::Type);
  // The extra parentheses keep the commas of the braced list from being taken as separate macro
  // arguments.
  QCOMPARE(parsed.commands[1].arguments, (std::vector<std::string>{"PlmParamTitleEditor", typed.toStdString()}));
}

// Checks how the recorder treats the file it is given: a symbolic link, a FIFO and a file with a
// second name.
void JournalText::recorderWritesAsEverySaveDoes() {
  QTemporaryDir folder;
  // Through a link, into the file it names; the link stays a link.
  const QString target = folder.filePath("target.zjl");
  const QString link = folder.filePath("link.zjl");
  // The target doesn't exist yet, so starting through the link must create it.
  QVERIFY(QFile::link(target, link));
  JournalRecorder recorder;
  std::string error;
  QVERIFY2(recorder.Start(link.toStdString(), error), error.c_str());
  recorder.RecordSelection({"Bracket/Length"});
  recorder.RecordCommand({"edit"});
  // Each line is in the file as soon as it is recorded, never half of one.
  QCOMPARE(ReadAll(target), QString("# Recorded by Zundrel Studio\nselect Bracket/Length\nedit\n"));
  // The model text goes into a file of its own beside the journal. It is named after the link the
  // recorder was given, not the target: link.1.zmodel.json.
  QVERIFY(recorder.RecordModelText("{}", error));
  recorder.Stop();
  QVERIFY(QFileInfo(link).isSymLink());
  QVERIFY(QFileInfo::exists(folder.filePath("link.1.zmodel.json")));

  // Never over a FIFO, nor over a file with another hard link.
  const QByteArray fifo = folder.filePath("fifo.zjl").toLocal8Bit();
  QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
  // Opening a FIFO for writing can block until something reads from it, so the recorder must
  // refuse it and not wait.
  QVERIFY(!recorder.Start(fifo.toStdString(), error));
  QVERIFY(!recorder.IsRecording());
  struct stat node {};
  // lstat looks at the name itself, so this shows that the FIFO is still there and wasn't replaced
  // by a regular file.
  QCOMPARE(::lstat(fifo.constData(), &node), 0);
  QVERIFY(S_ISFIFO(node.st_mode));
  // This gives the target a second name, so the same file that was accepted through the link above
  // must now be refused.
  QCOMPARE(::link(target.toLocal8Bit().constData(), folder.filePath("other.zjl").toLocal8Bit().constData()), 0);
  QVERIFY(!recorder.Start(target.toStdString(), error));
  QVERIFY2(QString::fromStdString(error).contains("link"), error.c_str());
  // The earlier recording is intact to its last line, so the refusal came before anything in the
  // file was overwritten.
  QVERIFY(ReadAll(target).endsWith("edit\nmodel link.1.zmodel.json\n"));
}

// These tests use no widgets, so they run without a GUI application or a display.
QTEST_GUILESS_MAIN(JournalText)
#include "tst_JournalText.moc"
