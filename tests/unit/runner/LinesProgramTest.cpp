// The real zundrel program on versions, branches and merges: what each command prints and its
// status, journals on a branch and on a version, and a merge's conflicts listed then decided.
#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Drives the zundrel program against an SQLite repository and checks versions, branches, merges
// and the making of an empty repository through its output and status. The fixture imports the
// product Plate as revision 1; the tests then add to it by commands and by journals that Replay()
// writes and runs. Expected revision numbers follow from the order of those calls, so moving or
// adding a write shifts the numbers after it. A product is addressed by its URL, with "@" and a
// branch, version or revision for a point other than the main line's head.
const std::filesystem::path kData = ZUNDREL_RUNNER_DATA_DIR;

using zundrel_test::Contains;
using zundrel_test::ProgramRun;
using zundrel_test::ReadFile;

ProgramRun Zundrel(const std::vector<std::string>& arguments) {
  return zundrel_test::RunProgram(ZUNDREL_PROGRAM, arguments);
}

/// A journal that edits Plate/Length of `model` to `millimetres`, then `then` (a last line or "").
std::string EditJournal(const std::string& model, const std::string& millimetres, const std::string& then = "") {
  // "ok" is the sixth line, and a test below expects the refusal of a write at ":6: ", so lines
  // added before it move that number. The value is typed in millimetres while show and history
  // print metres: 20 appears there as 0.02.
  return "model " + model + "\nlocale keys\nselect Plate/Length\nedit\ntype PlmParamValueEditor \"" + millimetres +
         "\"\nok\n" + then;
}

// Gives the tests a repository in their own folder with one product in it, and the means to edit
// that product under a chosen author's name.
class LinesProgramTest : public testing::Test {
protected:
  void SetUp() override {
    _folder = zundrel_test::TestFolder("lines");
    _url = "sqlite:" + (_folder / "team.db").string();
    // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs on a
    // repository without revision 1.
    ASSERT_EQ(Zundrel({"import", (kData / "plate.zmodel.json").string(), _url}).status, 0);
  }
  /// Replays a journal written in the repository's folder, by `author`.
  ProgramRun Replay(const std::string& name, const std::string& text, const std::string& author) {
    // The journal lies beside team.db, which is why its text can name the repository as just
    // "sqlite:team.db". The stream is closed at the end of the statement, before the program opens
    // the file.
    std::ofstream(_folder / name) << text;
    return Zundrel({"--author", author, "replay", (_folder / name).string()});
  }
  // The point is appended as it stands and brings its own "@": Product("@v1") ends in "#Plate@v1",
  // while Product() means the main line.
  std::string Product(const std::string& point = "") const { return _url + "#Plate" + point; }

  std::filesystem::path _folder;
  std::string _url;
};

TEST_F(LinesProgramTest, VersionsAndBranchesAreMadeListedAndMoved) {
  const ProgramRun version = Zundrel({"--author", "alice", "version", Product(), "v1", "--message", "for review"});
  ASSERT_EQ(version.status, 0) << version.errors;
  EXPECT_EQ(version.out, Product("@v1") + ": version of revision 1, in work\n");
  const ProgramRun branch = Zundrel({"--author", "bob", "branch", Product("@v1"), "trial"});
  ASSERT_EQ(branch.status, 0) << branch.errors;
  EXPECT_EQ(branch.out, Product("@trial") + ": branch from version v1 (revision 1)\n");
  // This edit makes revision 2. Revisions are numbered across the branches, so "@2" below needs no
  // branch name and is reported as a revision of trial.
  ASSERT_EQ(Replay("trial.zjl", EditJournal("sqlite:team.db#Plate@trial", "20"), "bob").status, 0);
  const ProgramRun fromRevision = Zundrel({"branch", Product("@2"), "later"});
  EXPECT_EQ(fromRevision.out, Product("@later") + ": branch from revision 2 of branch trial\n") << fromRevision.errors;

  EXPECT_EQ(Zundrel({"--author", "carol", "release", Product("@v1")}).out, Product("@v1") + ": released\n");
  // Releasing is a step that can't be repeated: a version goes from in work to released to
  // obsolete, and the listing below shows who took each step.
  const ProgramRun again = Zundrel({"release", Product("@v1")});
  EXPECT_EQ(again.status, 2);
  EXPECT_TRUE(Contains(again.errors, "it is released, which a released version stays until it is obsolete"))
      << again.errors;
  EXPECT_EQ(Zundrel({"--author", "carol", "obsolete", Product("@v1")}).status, 0);

  // The output is checked by fragments because it holds times, and in places an author the test
  // did not set. The main line still has head 1, since revision 2 was made on trial.
  const ProgramRun listed = Zundrel({"branches", Product()});
  ASSERT_EQ(listed.status, 0) << listed.errors;
  for (const char* line :
       {"branches of ", "  (main line)  head 1  made by ", "  trial  head 2  made by bob at ",
        ", from revision 1 of the main line\n", "  later  head 2  made by ", ", from revision 2 of branch trial\n",
        "versions:\n", "  v1  revision 1  obsolete  made by alice at ", "  \"for review\"\n", "    in work: alice at ",
        "    released: carol at ", "    obsolete: carol at "})
    EXPECT_TRUE(Contains(listed.out, line)) << line << "\n" << listed.out;

  // Names are checked before anything is written; a taken one by the repository.
  for (const std::vector<std::string>& refused : {std::vector<std::string>{"branch", Product(), "42"},
                                                  {"branch", Product(), "a@b"},
                                                  {"version", Product(), "trial"},
                                                  {"branch", Product("@nothing"), "x"},
                                                  {"release", Product("@trial")}}) {
    // The refused cases, in order: a name that would read as a revision number, one holding the
    // "@" that starts a point, one already taken by a branch although a version is asked for, a
    // starting point that doesn't exist, and a branch where a version is needed.
    const ProgramRun run = Zundrel(refused);
    EXPECT_EQ(run.status, 2) << refused[1] << " " << refused[2] << ": " << run.out;
    EXPECT_FALSE(run.errors.empty());
  }
}

TEST_F(LinesProgramTest, AJournalOnAVersionStopsAtItsFirstWriteSayingHowToBranchIt) {
  ASSERT_EQ(Zundrel({"version", Product(), "v1"}).status, 0);
  for (const auto& [name, text, line] :
       {std::tuple<std::string, std::string, std::string>{"ok.zjl", EditJournal("sqlite:team.db#Plate@v1", "20"),
                                                          ":6: "},
        {"save.zjl", "model sqlite:team.db#Plate@1\nsave copy.zmodel.json\n", ":2: "}}) {
    SCOPED_TRACE(name);
    const ProgramRun run = Replay(name, text, "alice");
    EXPECT_EQ(run.status, 2) << run.out;
    // The advice repeats the point the journal used, "@v1" or "@1", but with the repository's full
    // URL, so the command it suggests doesn't depend on the journal's folder.
    const std::string shown = _url + "#Plate" + (name == "ok.zjl" ? "@v1" : "@1");
    // Opening the editor and typing are allowed on a fixed point; the refusal comes with the line
    // that writes, the sixth in the edit and the second in the save.
    EXPECT_TRUE(Contains(run.errors, name + line)) << run.errors;
    EXPECT_TRUE(Contains(run.errors, "which never changes; to edit it, branch it: zundrel branch " + shown + " NEW"))
        << run.errors;
  }
  // The refused save must leave no file behind. The commands after it show that reading from a
  // version or revision works as usual and that the value is still the imported one.
  EXPECT_FALSE(std::filesystem::exists(_folder / "copy.zmodel.json"));
  const ProgramRun shown = Zundrel({"show", Product("@v1"), "Plate/Length"});
  EXPECT_TRUE(Contains(shown.out, "0.0125")) << shown.out << shown.errors;
  EXPECT_TRUE(Contains(Zundrel({"history", Product(), "Plate/Length"}).out, "no revision changed it"));
  EXPECT_EQ(Zundrel({"check", Product("@v1"), Product("@1")}).status, 0);
  const ProgramRun exported = Zundrel({"export", Product("@v1"), "-"});
  EXPECT_TRUE(Contains(exported.out, "0.0125")) << exported.errors;
  // Revert would write, so a version refuses it as it refuses the edit.
  EXPECT_EQ(Zundrel({"revert", Product("@v1"), "1"}).status, 2);
}

TEST_F(LinesProgramTest, AMergeListsItsConflictsWithWhoAndWhenThenTakesTheSideItIsTold) {
  ASSERT_EQ(Zundrel({"branch", Product(), "trial"}).status, 0);
  ASSERT_EQ(Replay("trial.zjl", EditJournal("sqlite:team.db#Plate@trial", "20"), "bob").status, 0);
  ASSERT_EQ(Replay("main.zjl", EditJournal("sqlite:team.db#Plate", "15"), "alice").status, 0);

  const ProgramRun conflict = Zundrel({"merge", Product("@trial")});
  // Status 1 means the merge ran but left conflicts undecided. A mistaken command, such as the
  // unknown side "sideways" below, gives 2.
  EXPECT_EQ(conflict.status, 1) << conflict.errors;
  EXPECT_TRUE(Contains(conflict.out, "Plate/Length: value\n  ancestor: 12.5 mm\n  ours:     15 mm (alice at "))
      << conflict.out;
  EXPECT_TRUE(Contains(conflict.out, ", revision 3)\n  theirs:   20 mm (bob at ")) << conflict.out;
  EXPECT_TRUE(Contains(conflict.errors, "1 conflict that no resolution decides; nothing was written (decide them "
                                        "with --take"))
      << conflict.errors;
  const ProgramRun json = Zundrel({"merge", Product("@trial"), "--json"});
  EXPECT_EQ(json.status, 1);
  // With exceptions turned off, text that is not JSON comes back as a discarded value, so the next
  // line can end the test and show the output.
  const nlohmann::json document = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_FALSE(document.is_discarded()) << json.out;
  EXPECT_EQ(document["conflicts"][0]["theirsBy"]["author"], "bob");
  EXPECT_EQ(document["ancestor"], 1);
  // Revision 0 is reported because nothing was written; the successful merge below still gets
  // number 4.
  EXPECT_EQ(document["revision"], 0);

  EXPECT_EQ(Zundrel({"merge", Product("@trial"), "--take", "sideways"}).status, 2);
  // The side is followed by the one conflict it decides, the path and the aspect joined by a
  // colon, as the listing names it.
  const ProgramRun merged =
      Zundrel({"--author", "carol", "merge", Product("@trial"), "--take", "theirs", "Plate/Length:value"});
  ASSERT_EQ(merged.status, 0) << merged.errors;
  EXPECT_TRUE(Contains(merged.out, "merged " + Product("@trial") +
                                       " (revision 2) into the main line as revision 4 (ancestor revision 1)\n"))
      << merged.out;
  EXPECT_TRUE(Contains(merged.out, "  taken:    theirs\n")) << merged.out;
  const ProgramRun history = Zundrel({"history", Product(), "Plate/Length"});
  EXPECT_TRUE(Contains(history.out, "carol  merge trial  from branch trial: revision 2, bob at ")) << history.out;
  // The merge counts as a change of the main line, from its own 15 mm to trial's 20 mm, and the
  // history gives both in metres.
  EXPECT_TRUE(Contains(history.out, "  value: 0.015 \u2192 0.02\n")) << history.out;
  // Merging again finds nothing and succeeds, because the first merge took in the whole of trial.
  const ProgramRun nothing = Zundrel({"merge", Product("@trial")});
  EXPECT_EQ(nothing.status, 0);
  EXPECT_TRUE(Contains(nothing.out, "nothing to merge")) << nothing.out;
  // Into a branch, from the main line.
  const ProgramRun back = Zundrel({"merge", Product(), "--into", "trial"});
  EXPECT_EQ(back.status, 0) << back.errors;
  EXPECT_TRUE(Contains(back.out, "into branch trial as revision 5")) << back.out;
}

TEST_F(LinesProgramTest, InitMakesAnEmptyRepositoryAndRefusesOneThatHoldsAnything) {
  const std::string url = "sqlite:" + (_folder / "new.db").string();
  const ProgramRun made = Zundrel({"init", url});
  ASSERT_EQ(made.status, 0) << made.errors;
  EXPECT_EQ(made.out, url + ": an empty repository (schema 2)\n");
  // An import shows that the empty repository can really be used, beyond what init says of it.
  EXPECT_EQ(Zundrel({"import", (kData / "plate.zmodel.json").string(), url}).status, 0);
  // The fixture's repository already holds Plate, which makes it the one init has to refuse.
  const ProgramRun again = Zundrel({"init", _url});
  EXPECT_EQ(again.status, 2);
  EXPECT_TRUE(Contains(again.errors, "it holds a repository already; it was left unchanged")) << again.errors;
}

} // namespace
