// Journal lines as the studio reads and writes them: word splitting and quoting, and the lines
// the recorder writes for selections, commands and typing.
#include "JournalRecorder.h"
#include "JournalWords.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>

using namespace studio;

class JournalText : public QObject {
  Q_OBJECT

private slots:
  void splitsWords_data();
  void splitsWords();
  void quotedWordsReadBack_data();
  void quotedWordsReadBack();
  void recorderWritesSelectionBeforeItsCommand();
  void recorderWritesTypingOnceWithTheTextItLeft();

private:
  static QString ReadAll(const QString& file);
};

Q_DECLARE_METATYPE(std::vector<std::string>)

void JournalText::splitsWords_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QStringList>("words");
  QTest::addColumn<bool>("readable");
  QTest::newRow("blank line") << "   " << QStringList{} << true;
  QTest::newRow("comment") << "  # select Bracket/Length" << QStringList{} << true;
  QTest::newRow("plain words") << "select Bracket/Length  Bracket/Width"
                               << QStringList{"select", "Bracket/Length", "Bracket/Width"} << true;
  QTest::newRow("quoted word with spaces") << "type PlmParamTitleEditor \"Overall length\""
                                           << QStringList{"type", "PlmParamTitleEditor", "Overall length"} << true;
  QTest::newRow("escaped quote and backslash")
      << R"(type E "a \"b\" c\\d")" << QStringList{"type", "E", R"(a "b" c\d)"} << true;
  QTest::newRow("empty quoted word") << "type E \"\"" << QStringList{"type", "E", ""} << true;
  QTest::newRow("unclosed quote") << "type E \"abc" << QStringList{} << false;
}

void JournalText::splitsWords() {
  QFETCH(QString, line);
  QFETCH(QStringList, words);
  QFETCH(bool, readable);
  JournalLine split = SplitJournalLine(line.toStdString());
  QCOMPARE(split.error.empty(), readable);
  QStringList found;
  for (const std::string& word : split.words)
    found.append(QString::fromStdString(word));
  QCOMPARE(found, words);
}

void JournalText::quotedWordsReadBack_data() {
  QTest::addColumn<QString>("word");
  QTest::newRow("plain") << "Bracket/Arm.1/Width";
  QTest::newRow("spaces") << "Bend angle";
  QTest::newRow("quotes and backslashes") << R"(say "\hi\")";
  QTest::newRow("empty") << "";
  QTest::newRow("non-ASCII") << QString::fromUtf8("Épaisseur");
}

void JournalText::quotedWordsReadBack() {
  QFETCH(QString, word);
  std::string line = "type E " + QuoteJournalWord(word.toStdString());
  JournalLine split = SplitJournalLine(line);
  QCOMPARE(split.words.size(), std::size_t(3));
  QCOMPARE(QString::fromStdString(split.words[2]), word);
}

QString JournalText::ReadAll(const QString& file) {
  std::ifstream in(file.toStdString());
  std::stringstream text;
  text << in.rdbuf();
  return QString::fromStdString(text.str());
}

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
  recorder.RecordEvent(UserEvent{UserEventKind::Reject, {}, {}, -1});
  recorder.RecordCommand({"publish"}); // same selection: not written again
  recorder.RecordSelection({"Bracket/Arm.1/Thickness"});
  recorder.RecordCommand({"reorder", "order", "Thickness", "Length Ref"});
  recorder.Stop();
  QCOMPARE(ReadAll(journal), QString("# Recorded by Zundrel Studio\n"
                                     "model bracket.zmodel.json\n"
                                     "select Bracket/Length\n"
                                     "edit\n"
                                     "cancel\n"
                                     "publish\n"
                                     "select Bracket/Arm.1/Thickness\n"
                                     "reorder order Thickness \"Length Ref\"\n"));
}

void JournalText::recorderWritesTypingOnceWithTheTextItLeft() {
  QTemporaryDir folder;
  QString journal = folder.filePath("typing.zjl");
  JournalRecorder recorder;
  std::string error;
  QVERIFY(recorder.Start(journal.toStdString(), error));
  for (const char* text : {"1", "15", "150"})
    recorder.RecordEvent(UserEvent{UserEventKind::Type, "PlmParamValueEditor", text, -1});
  recorder.RecordEvent(UserEvent{UserEventKind::Type, "PlmParamTitleEditor", "L", -1});
  recorder.RecordEvent(UserEvent{UserEventKind::Finish, "PlmParamTitleEditor", {}, -1});
  recorder.RecordEvent(UserEvent{UserEventKind::Type, "PlmParamRoleEditor", "A \"B\"", -1});
  recorder.Stop(); // pending typing is written on stop
  QCOMPARE(ReadAll(journal), QString("# Recorded by Zundrel Studio\n"
                                     "type PlmParamValueEditor \"150\"\n"
                                     "type PlmParamTitleEditor \"L\"\n"
                                     "finish PlmParamTitleEditor\n"
                                     "type PlmParamRoleEditor \"A \\\"B\\\"\"\n"));
}

QTEST_GUILESS_MAIN(JournalText)
#include "tst_JournalText.moc"
