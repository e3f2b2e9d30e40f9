// Where a replayed journal may write, judged by the real zundrel program: inside its own folder
// once links are followed, never over the journal itself, anywhere else only when the runner is
// told so; a refused save stops the journal before anything runs. Also what replay and show say
// of journals and paths that test or show nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh scratch folder, writes a journal or uses the model there, runs the
// program as a separate process and judges it by its exit status, its two output streams and the
// files left behind. SetUp saves this one-parameter model next to the journal, which is why
// journals name it without a folder. The refused saves are a table: each row prepares the folders,
// gives the word to save to and builds the message expected.
const std::string kModel = R"({"format": "zundrel-model", "version": 1, "root": {"id": "Bracket", "parameters": [)"
                           R"({"id": "Length", "type": "LengthParameter", "value": 0.1}]}})";

// Reads in binary, so comparisons are byte for byte. A file that cannot be opened reads as empty,
// so check that files exist before taking equal contents as proof.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ProgramRun {
  // Stays -1 unless an exit code was obtained.
  int status = -1;
  std::string out;
  std::string errors;
};

/// A scratch folder holding the journal's folder "journals" (with the model m.zmodel.json) and,
/// beside it, a folder "outside".
class JournalFolders : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zundrel-writes-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so the string must be writable and holds
    // the folder's path afterwards. On failure SetUp ends here with _root still empty, and
    // TearDown then has nothing to remove.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    _root = pattern;
    fs::create_directory(Journals());
    fs::create_directory(Outside());
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the program is started.
    std::ofstream(Journals() / "m.zmodel.json") << kModel;
  }
  // Links are removed as links and not followed.
  void TearDown() override { fs::remove_all(_root); }

  fs::path Journals() const { return _root / "journals"; }
  fs::path Outside() const { return _root / "outside"; }
  // The table of refused saves spells this file name out, in words, links and messages, so change
  // them together.
  fs::path Journal() const { return Journals() / "run.zjl"; }

  fs::path WriteJournal(const std::string& text) const {
    std::ofstream(Journal(), std::ios::binary) << text;
    return Journal();
  }
  /// Every file under the scratch folder with its contents, to tell whether a run wrote anything.
  std::vector<std::string> Contents() const {
    std::vector<std::string> found;
    // The iterator does not go into linked folders by default, so what lies in "outside" is listed
    // under its own path only.
    for (const auto& entry : fs::recursive_directory_iterator(_root)) {
      const std::string name = entry.path().lexically_relative(_root).string();
      // A file gives an entry such as "outside/real.zmodel.json=theirs"; a folder or link gives
      // only its name. The link check is needed because is_regular_file follows links.
      found.push_back(entry.is_regular_file() && !entry.is_symlink() ? name + "=" + ReadFile(entry.path()) : name);
    }
    // The order of directory iteration is unspecified, and two snapshots must compare equal when
    // nothing changed.
    std::sort(found.begin(), found.end());
    return found;
  }

  ProgramRun Run(const std::vector<std::string>& arguments) const {
    const fs::path out = _root / ".out";
    const fs::path errors = _root / ".errors";
    // Single quotes keep the shell from splitting or expanding the words, so no path or argument
    // may contain a single quote itself.
    std::string command = std::string("'") + ZUNDREL_PROGRAM + "'";
    for (const std::string& argument : arguments)
      command += " '" + argument + "'";
    command += " >'" + out.string() + "' 2>'" + errors.string() + "'";
    const int raw = std::system(command.c_str());
    // std::system gives a wait status, not the exit code: code 2 usually arrives as 512. When the
    // shell did not exit normally, or could not be started, the status is -1.
    ProgramRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(errors)};
    // Both files lie inside the folder that Contents lists, so they must be gone before the next
    // snapshot.
    fs::remove(out);
    fs::remove(errors);
    return run;
  }

  fs::path _root;
};

// Word and message are functions because the scratch folder's name is known only once the test
// runs. make is called first, as it may also create the files and links that the word relies on.
struct RefusedSaveCase {
  const char* name;
  /// Makes what the save word leads to; gives the word.
  std::function<std::string(const fs::path& journals, const fs::path& outside)> make;
  /// What the message says after "run.zjl:3: ".
  std::function<std::string(const fs::path& journals, const fs::path& outside)> message;
  friend void PrintTo(const RefusedSaveCase& c, std::ostream* out) { *out << c.name; }
};

// `word` is the path as the journal spells it, `to` the place it reaches once dots and links are
// resolved.
std::string LeadsOutside(const std::string& word, const fs::path& to) {
  return "cannot save to " + word + ": it leads outside the journal's folder, to " + to.string() +
         " (zundrel replay --write-anywhere allows it)";
}

class RefusedSaveTest : public JournalFolders, public testing::WithParamInterface<RefusedSaveCase> {};

TEST_P(RefusedSaveTest, RunsNothingAndWritesNothing) {
  // Called before the snapshot below, so the links and files it makes count as already there.
  const std::string word = GetParam().make(Journals(), Outside());
  // The refused save comes after lines that would run and write: none of them does.
  WriteJournal("model m.zmodel.json\nsave first.zmodel.json\nsave \"" + word + "\"\n");
  // The save of first.zmodel.json would be allowed by itself, so an entry for it in the later
  // snapshot would show that the journal had started to run.
  const std::vector<std::string> before = Contents();
  const ProgramRun run = Run({"replay", Journal().string()});
  EXPECT_EQ(run.status, 2);
  // The refused save is the third line of the journal, hence ":3:".
  EXPECT_EQ(run.errors, Journal().string() + ":3: " + GetParam().message(Journals(), Outside()) + "\n");
  EXPECT_EQ(run.out, "0 passed, 1 failed\n") << "no command ran";
  EXPECT_EQ(Contents(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, RefusedSaveTest,
    testing::Values(RefusedSaveCase{"AbsolutePath",
                                    [](const fs::path&, const fs::path& outside) { return (outside / "x").string(); },
                                    [](const fs::path&, const fs::path& outside) {
                                      return LeadsOutside((outside / "x").string(), outside / "x");
                                    }},
                    RefusedSaveCase{"ParentFolder", [](const fs::path&, const fs::path&) { return "../outside/x"; },
                                    [](const fs::path&, const fs::path& outside) {
                                      return LeadsOutside("../outside/x", outside / "x");
                                    }},
                    RefusedSaveCase{"ThroughASubFolder", [](const fs::path&, const fs::path&) { return "sub/../../x"; },
                                    [](const fs::path& journals, const fs::path&) {
                                      // No folder "sub" is ever made, yet the word must still be
                                      // resolved: into journals/sub, back to journals, up to the
                                      // scratch folder, then x.
                                      return LeadsOutside("sub/../../x", journals.parent_path() / "x");
                                    }},
                    RefusedSaveCase{
                        "LinkedFolder",
                        [](const fs::path& journals, const fs::path& outside) {
                          // "out/x" has no dots and looks as if it stays inside; only following
                          // the link shows where it leads.
                          fs::create_directory_symlink(outside, journals / "out");
                          return "out/x";
                        },
                        [](const fs::path&, const fs::path& outside) { return LeadsOutside("out/x", outside / "x"); }},
                    RefusedSaveCase{"LinkToAFileOutside",
                                    [](const fs::path& journals, const fs::path& outside) {
                                      std::ofstream(outside / "real.zmodel.json") << "theirs";
                                      // A relative link target counts from the folder holding the
                                      // link, here "journals", not from the folder the test runs
                                      // in.
                                      fs::create_symlink("../outside/real.zmodel.json", journals / "x");
                                      return "x";
                                    },
                                    [](const fs::path&, const fs::path& outside) {
                                      return LeadsOutside("x", outside / "real.zmodel.json");
                                    }},
                    RefusedSaveCase{"LinkToNothingYetOutside",
                                    [](const fs::path& journals, const fs::path& outside) {
                                      // The target does not exist, so a check that resolves only
                                      // existing files would miss it, while a save through the
                                      // link would create it.
                                      fs::create_symlink(outside / "new.zmodel.json", journals / "x");
                                      return "x";
                                    },
                                    [](const fs::path&, const fs::path& outside) {
                                      return LeadsOutside("x", outside / "new.zmodel.json");
                                    }},
                    RefusedSaveCase{"TheJournalItself", [](const fs::path&, const fs::path&) { return "run.zjl"; },
                                    [](const fs::path&, const fs::path&) {
                                      // The journal lies inside its own folder, so the rule about
                                      // leaving the folder would let this save pass; it needs a
                                      // rule and a message of its own.
                                      return std::string("cannot save over the journal itself (run.zjl)");
                                    }},
                    RefusedSaveCase{"TheJournalThroughALink",
                                    [](const fs::path& journals, const fs::path&) {
                                      // The link is made before the journal is written and leads
                                      // to nothing until then.
                                      fs::create_symlink("run.zjl", journals / "alias");
                                      return "alias";
                                    },
                                    [](const fs::path&, const fs::path&) {
                                      // The message gives the word from the journal, "alias", not
                                      // the file it resolves to.
                                      return std::string("cannot save over the journal itself (alias)");
                                    }}),
    [](const testing::TestParamInfo<RefusedSaveCase>& info) { return std::string(info.param.name); });

TEST_F(JournalFolders, SavesInsideTheFolderAreMadeAsEver) {
  fs::create_directory(Journals() / "sub");
  // The link's target appears only with the last save, so this also covers a link to a file that
  // does not exist yet but would lie inside.
  fs::create_symlink("sub/real.zmodel.json", Journals() / "inner");
  WriteJournal("model m.zmodel.json\nsave m.zmodel.json\nsave sub/copy.zmodel.json\nsave inner\n");
  const ProgramRun run = Run({"replay", "--quiet", Journal().string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(fs::is_regular_file(Journals() / "sub/copy.zmodel.json"));
  EXPECT_TRUE(fs::is_regular_file(Journals() / "sub/real.zmodel.json")) << "the link led to it";
  // The save must write through the link; replacing the link with a plain file would fail here.
  EXPECT_TRUE(fs::is_symlink(Journals() / "inner"));
  // Nothing changes the model between the two saves, so both files must hold the same bytes.
  EXPECT_EQ(ReadFile(Journals() / "m.zmodel.json"), ReadFile(Journals() / "sub/copy.zmodel.json"))
      << "the loaded model is saved over";
}

TEST_F(JournalFolders, WriteAnywhereLetsASaveLeaveTheFolderButNeverOverwriteTheJournal) {
  // Without the option this save would be refused, as the ParentFolder case above shows.
  WriteJournal("model m.zmodel.json\nsave ../outside/x.zmodel.json\n");
  ProgramRun run = Run({"replay", "--write-anywhere", "--quiet", Journal().string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(fs::is_regular_file(Outside() / "x.zmodel.json"));

  const std::string itself = "model m.zmodel.json\nsave run.zjl\n";
  WriteJournal(itself);
  run = Run({"replay", "--write-anywhere", Journal().string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, Journal().string() + ":2: cannot save over the journal itself (run.zjl)\n");
  // The error alone would not show that the file was left untouched.
  EXPECT_EQ(ReadFile(Journal()), itself);
}

TEST_F(JournalFolders, AJournalWithoutCommandsIsNotRun) {
  // A comment and an empty line are no commands. The run counts as failed rather than passed, so a
  // journal that lost its steps cannot go unnoticed.
  WriteJournal("# a bug report whose steps were lost\n\n");
  const ProgramRun run = Run({"replay", Journal().string()});
  EXPECT_EQ(run.status, 2);
  // Names the file without a line number, since the message is about the journal as a whole.
  EXPECT_EQ(run.errors, Journal().string() + ": the journal holds no command, so it tests nothing\n");
  EXPECT_EQ(run.out, "0 passed, 1 failed\n");
}

TEST_F(JournalFolders, ShowingAnObjectSaysItIsNoParameter) {
  const std::string model = (Journals() / "m.zmodel.json").string();
  ProgramRun run = Run({"show", model, "Bracket"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, model + ": 'Bracket' is an object, not a parameter (show MODEL prints the whole model)\n");
  // The refusal goes to the error stream alone, so a reader of the output does not take it for a
  // parameter.
  EXPECT_EQ(run.out, "");
  // The same model with the path of its parameter works, so the refusal above came from the kind
  // of thing named and not from the model.
  run = Run({"show", model, "Bracket/Length"});
  EXPECT_EQ(run.status, 0) << run.errors;
  // Looks for one piece of the output, so other fields can change without breaking this test.
  EXPECT_NE(run.out.find("\"path\": \"Bracket/Length\""), std::string::npos) << run.out;

  // The show command of a journal takes no model argument, so its message has a different ending
  // and gives the journal's line instead of the model file.
  WriteJournal("model m.zmodel.json\nshow Bracket\n");
  run = Run({"replay", "--quiet", Journal().string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors,
            Journal().string() + ":2: 'Bracket' is an object, not a parameter: show takes a parameter's path\n");
}

} // namespace
