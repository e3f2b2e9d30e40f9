// What the executor tells a front end while a journal runs, in order, and what it hands over: the
// window of the studio follows a replay by these calls alone.
#include "Journal/Executor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zundrel {
namespace {

// Runs short journals from a temporary folder and checks what JournalExecutor reports to its front
// end and who owns the session afterwards. The fixture writes this two-parameter model and the
// journals to disk, and NotingFront turns the callbacks into text lines that the tests compare in
// order. Most of the tests read a journal and pass it to Run or Start; the one with two sessions
// adopts ready-made sessions and feeds them commands line by line. A session taken from an
// executor has to be closed by its new owner.
constexpr const char* kModel = R"({"format": "zundrel-model", "version": 1, "root": {"id": "Part", "title": "Part",
  "parameters": [{"id": "Length", "type": "LengthParameter", "value": 0.1},
                 {"id": "Width", "type": "LengthParameter", "value": 0.2}]}})";

/// Notes each call of the executor as one line.
class NotingFront : public JournalFront {
public:
  qor::UiView* View() override { return nullptr; }
  void Opened(Session&) override { calls.push_back("opened"); }
  void Closing(Session&) override { calls.push_back("closing"); }
  void Changed(SettledChange change) override {
    // Kinds other than Made share one word, so an unexpected kind shows up as a mismatch in the
    // noted line.
    const char* kind = change.kind == SettledChange::Kind::Made ? "made" : "other";
    // Only the first path of the earlier selection is noted, and an empty selection is guarded
    // because front() on an empty vector is undefined.
    calls.push_back(std::string("changed ") + kind + " by " + change.command + " from " +
                    (change.selectionBefore.empty() ? "nothing" : change.selectionBefore.front()));
  }
  void Stepped(const StepReport& report) override {
    // The error is added only when the step stopped the journal. A failed expectation leaves no
    // mark here, so tests must look for it in the status or the report.
    calls.push_back("stepped " + report.command->text + (report.Stopped() ? ": " + report.error : ""));
  }

  std::vector<std::string> calls;
};

class ExecutorTest : public testing::Test {
protected:
  void SetUp() override {
    // A folder of this process's own: other builds may run the same test at once.
    _folder = std::filesystem::temp_directory_path() / ("zundrel-executor-" + std::to_string(getpid()) + "-" +
                                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folder name repeats if a process id is reused, so leftovers of an earlier run that never
    // reached TearDown are cleared first.
    std::filesystem::remove_all(_folder);
    std::filesystem::create_directories(_folder);
    Write("part.zmodel.json", kModel);
  }
  void TearDown() override { std::filesystem::remove_all(_folder); }

  std::filesystem::path Write(const std::string& name, const std::string& text) const {
    // The stream is a temporary that is destroyed at the end of this statement, so the text is
    // flushed and the file closed before the path is handed to a reader.
    std::ofstream(_folder / name) << text;
    return _folder / name;
  }

  std::filesystem::path _folder;
};

TEST_F(ExecutorTest, TellsTheFrontWhatOpensChangesRunsAndCloses) {
  const std::filesystem::path file = Write("order.zjl", "set parameterReorder on\nmodel part.zmodel.json\n"
                                                        "select Part/Length\nreorder order Width Length\n"
                                                        "expect children Part Width Length\nsave out.zmodel.json\n");
  NotingFront front;
  JournalExecutor executor(file, front, qor::SessionSettings());
  EXPECT_EQ(executor.Run(ReadJournal(file)), JournalStatus::Passed);
  // The order matters: opened arrives before the report of the model line that caused it, and the
  // change before the report of its reorder. The set line runs before there is a session, and
  // closing has been told by the time Run returns.
  const std::vector<std::string> expected{"stepped set parameterReorder on",
                                          "opened",
                                          "stepped model part.zmodel.json",
                                          "stepped select Part/Length",
                                          "changed made by reorder from Part/Length",
                                          "stepped reorder order Width Length",
                                          "stepped expect children Part Width Length",
                                          "stepped save out.zmodel.json",
                                          "closing"};
  EXPECT_EQ(front.calls, expected);
  EXPECT_TRUE(std::filesystem::exists(_folder / "out.zmodel.json")) << "saved beneath the journal's folder";
}

TEST_F(ExecutorTest, AStoppedJournalIsNotRunAndAFailedExpectationFailsIt) {
  const std::filesystem::path stops = Write("stops.zjl", "model part.zmodel.json\nselect Part/Nothing\n");
  NotingFront front;
  JournalExecutor stopped(stops, front, qor::SessionSettings());
  EXPECT_EQ(stopped.Run(ReadJournal(stops)), JournalStatus::NotRun);
  // Entries 0 and 1 are the opening and the report of the model line, so the stopped select is
  // entry 2. The checked access throws if fewer calls were noted.
  EXPECT_EQ(front.calls.at(2), "stepped select Part/Nothing: nothing at 'Part/Nothing' to select");

  // The part has two children and the journal names one, so the expectation fails. Unlike the
  // select above this counts as Failed, not NotRun, and is tallied.
  const std::filesystem::path fails = Write("fails.zjl", "model part.zmodel.json\nexpect children Part Width\n");
  JournalExecutor failed(fails, front, qor::SessionSettings());
  EXPECT_EQ(failed.Run(ReadJournal(fails)), JournalStatus::Failed);
  EXPECT_EQ(failed.FailedExpectations(), 1);
}

// The studio keeps showing the last product after a replay: the session taken is no longer the
// executor's to close.
TEST_F(ExecutorTest, ASessionTakenIsNotClosedByTheExecutor) {
  const std::filesystem::path file = Write("open.zjl", "model part.zmodel.json\n");
  NotingFront front;
  std::unique_ptr<Session> kept;
  {
    JournalExecutor executor(file, front, qor::SessionSettings());
    ASSERT_EQ(executor.Start(ReadJournal(file)), "");
    // A single step runs the model line, which opens the session that is taken next.
    executor.Step();
    // Ownership moves to the test here, and from then on the executor has no open session. The
    // inner block then destroys the executor while the session lives on, which is what the checks
    // after it depend on.
    kept = executor.TakeSession();
    EXPECT_EQ(executor.OpenSession(), nullptr);
  }
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept->Product().Find("Part/Width"), nullptr);
  EXPECT_EQ(front.calls.back(), "stepped model part.zmodel.json") << "no closing was told";
  // The test owns the session now, so closing it falls to the test.
  kept->Close();
}

/// Runs `lines` on the session `executor` adopted, made current first (as a server does for each
/// of its sessions in turn); the error of the first line that stopped, else "".
std::string RunOn(JournalExecutor& executor, const std::string& lines) {
  const ParsedJournal journal = ParseJournalContinued(lines, "page");
  if (!journal.Ok()) return journal.error;
  executor.OpenSession()->MakeCurrent(nullptr);
  for (const JournalCommand& command : journal.commands) {
    StepReport report = executor.Execute(command);
    if (report.Stopped()) return report.error;
    // A failed expectation does not count as stopped, so it is looked for separately. It ends the
    // run here too, and the text names the command and what was found.
    if (report.failed) return command.text + ": " + report.failed->found;
  }
  return "";
}

std::unique_ptr<Session> PartSession() {
  std::string error;
  std::unique_ptr<Session> session = Session::LoadText(kModel, "part.zmodel.json", qor::SessionSettings(), error);
  // The fatal ASSERT macros cannot be used in a function that returns a value, so a failed load is
  // recorded and null is returned.
  EXPECT_NE(session, nullptr) << error;
  return session;
}

// A server keeps a session for each person: one's OK settles while another's panel is open, and
// closing one session ends no command of the other.
TEST_F(ExecutorTest, SessionsOpenAtOnceEachRunTheirOwnPanel) {
  ASSERT_TRUE(LoadModulesOnce().ok) << LoadModulesOnce().message;
  NotingFront alicesFront, bobsFront;
  JournalExecutor alice(_folder / "alice.zjl", alicesFront, qor::SessionSettings());
  JournalExecutor bob(_folder / "bob.zjl", bobsFront, qor::SessionSettings());
  alice.Adopt(PartSession());
  bob.Adopt(PartSession());
  // Adopt reports the opening at once. Bob's session was adopted as well, yet Alice's front notes
  // a single opening, so the two fronts stay apart.
  EXPECT_EQ(alicesFront.calls, std::vector<std::string>{"opened"});

  EXPECT_EQ(RunOn(alice, "select Part/Length\nedit\nexpect command running\n"), "");
  EXPECT_EQ(RunOn(bob, "select Part/Width\nedit\nexpect command running\n"), "");
  // The typed text 300 must end up as the model value 0.3, a thousandth of the number entered.
  EXPECT_EQ(RunOn(alice, "type PlmParamValueEditor \"300\"\nfinish PlmParamValueEditor\nok\n"
                         "expect command none\nexpect param Part/Length value 0.3\n"),
            "");
  // Searched for rather than compared with the last call, since reports of later steps follow the
  // change.
  EXPECT_NE(std::find(alicesFront.calls.begin(), alicesFront.calls.end(),
                      "changed made by QORPLMParmEditCmd from Part/Length"),
            alicesFront.calls.end())
      << "settled although Bob's panel is open";

  // Alice closes first on purpose: Bob's command must still be running and his editor enabled when
  // RunOn makes his session current again.
  alice.CloseSession();
  EXPECT_EQ(RunOn(bob, "expect command running\nexpect PlmParamValueEditor enabled\ncancel\nexpect command none\n"), "")
      << "Alice's closing ended none of Bob's";
  bob.CloseSession();
}

TEST_F(ExecutorTest, ASaveOutsideTheJournalsFolderRunsNothing) {
  const std::filesystem::path file = Write("outside.zjl", "model part.zmodel.json\nsave ../outside.zmodel.json\n");
  NotingFront front;
  JournalExecutor executor(file, front, qor::SessionSettings());
  // The save is the last line, yet Start refuses the journal as a whole, so not even the model
  // line runs and the front hears nothing. AtEnd holds at once, which leaves a caller that steps
  // until the end with nothing to do.
  EXPECT_NE(executor.Start(ReadJournal(file)), "");
  EXPECT_TRUE(executor.AtEnd());
  EXPECT_EQ(executor.Status(), JournalStatus::NotRun);
  EXPECT_TRUE(front.calls.empty());
}

} // namespace
} // namespace zundrel
