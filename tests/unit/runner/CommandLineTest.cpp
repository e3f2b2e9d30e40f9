// zundrel's command line as a user, a script and a CI job drive it: commands named, help, standard
// input, several models, strict replays, JUnit reports, and the manual page and completions made
// from the same description as --help.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using zundrel_test::Contains;
using zundrel_test::ProgramRun;
using zundrel_test::ReadFile;
using zundrel_test::RunSetting;
using zundrel_test::TestFolder;
using zundrel_test::WithInput;

// Runs the built zundrel program with chosen arguments and compares its exit status, standard
// output and standard error with expected texts, some whole and some in part. The tests reach it
// through Zundrel(), take fixtures by path from Data(), and write into folders from TestFolder().
// Three statuses recur: 0 for success, 1 for a replay in which something checked did not hold, and
// 2 for a command, input or file that could not be used. The later tests hold the manual page and
// the shell completions against the program's own help and commands.
const std::filesystem::path kData = ZUNDREL_RUNNER_DATA_DIR;

// The result keeps standard output and standard error apart, and many tests rely on that to show
// which stream a message goes to. The setting matters where a test feeds standard input through
// WithInput.
ProgramRun Zundrel(const std::vector<std::string>& arguments, const RunSetting& setting = {}) {
  return zundrel_test::RunProgram(ZUNDREL_PROGRAM, arguments, setting);
}

// Returns a string rather than a path because the program repeats a file's name as it was given:
// tests build expected messages from the same text, such as good + ": ok\n".
std::string Data(const char* name) {
  return (kData / name).string();
}

TEST(CommandNames, AnUnknownCommandIsNamedWhereverTheOptionsPutIt) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"frobnicate"},
                                                    {"--locale", "fr", "frobnicate", "x"},
                                                    {"--quiet", "frobnicate"},
                                                    {"help", "frobnicate"}}) {
    const ProgramRun run = Zundrel(arguments);
    // The message must be the same for every row, so the word reported has to be found past the
    // options: in "--locale fr frobnicate x" it is neither "fr", the option's value, nor "x", an
    // argument.
    EXPECT_EQ(run.status, 2) << arguments.front();
    EXPECT_EQ(run.errors, "zundrel: 'frobnicate' is not a command; see zundrel --help\n") << run.errors;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // An option's value is no command, even when it looks like none.
  EXPECT_EQ(Zundrel({"--author", "replay", "check", Data("plate.zmodel.json")}).status, 0);
  // Nor is a word in the place of a group's command.
  const ProgramRun held = Zundrel({"table", "--locale", "fr", "frobnicate", "x"});
  // Inside a group the search starts again after "table" and again skips "--locale fr". The
  // message then carries the group's name and points to the group's help, not to the general one.
  EXPECT_EQ(held.status, 2);
  EXPECT_EQ(held.errors, "zundrel table: 'frobnicate' is not a command; see zundrel help table\n") << held.errors;
}

TEST(CommandNames, HelpOfACommandIsItsOwnHelp) {
  const ProgramRun help = Zundrel({"help", "replay"});
  EXPECT_EQ(help.status, 0) << help.errors;
  EXPECT_TRUE(Contains(help.out, "Usage: zundrel replay")) << help.out;
  EXPECT_TRUE(Contains(help.out, "--strict")) << help.out;
  // Comparing the two spellings with each other, not with a stored text, lets the help change
  // freely as long as both ways of asking for it still agree.
  EXPECT_EQ(help.out, Zundrel({"replay", "--help"}).out);
  const ProgramRun all = Zundrel({"help"});
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.out, Zundrel({"--help"}).out);
  const ProgramRun held = Zundrel({"help", "table", "import"});
  EXPECT_EQ(held.status, 0) << held.errors;
  EXPECT_TRUE(Contains(held.out, "Usage: zundrel table import")) << held.out;
  EXPECT_EQ(held.out, Zundrel({"table", "import", "--help"}).out);
}

TEST(StandardInput, ADashReadsAModelOrAJournalFromIt) {
  const std::string model = ReadFile(kData / "plate.zmodel.json");
  const ProgramRun checked = Zundrel({"check", "-"}, WithInput(model));
  EXPECT_EQ(checked.status, 0) << checked.errors;
  // The words "standard input" stand where a file's path would, so a script that reads the output
  // never sees a bare dash.
  EXPECT_EQ(checked.out, "standard input: ok\n");
  const ProgramRun shown = Zundrel({"show", "-", "Plate/Length"}, WithInput(model));
  EXPECT_TRUE(Contains(shown.out, "0.0125")) << shown.out << shown.errors;

  // A journal read from standard input finds its files from the working folder.
  const std::string journal = "model " + Data("plate.zmodel.json") + "\nexpect param Plate/Length value 0.0125\n";
  // The journal gives its model by the fixture's full path, so the outcome doesn't depend on the
  // folder the tests are started from.
  const ProgramRun replayed = Zundrel({"replay", "--quiet", "-"}, WithInput(journal));
  EXPECT_EQ(replayed.status, 0) << replayed.out << replayed.errors;
  // "model" without a file name is a line that can't be run, hence status 2 and not the 1 of an
  // expectation that fails. The position is the input's name and the line, here 1.
  const ProgramRun wrong = Zundrel({"replay", "-"}, WithInput("model\n"));
  EXPECT_EQ(wrong.status, 2);
  EXPECT_TRUE(Contains(wrong.errors, "standard input:1: ")) << wrong.errors;
}

TEST(StandardInput, IsBoundedByTheModelSizeAndReadOnce) {
  const std::string model = ReadFile(kData / "plate.zmodel.json");
  // The fixture has to stay longer than 100 bytes for this to test anything. The limit is quoted
  // back in the message, so the two numbers change together.
  const ProgramRun large = Zundrel({"--max-model-size", "100", "check", "-"}, WithInput(model));
  EXPECT_EQ(large.status, 2);
  EXPECT_TRUE(Contains(large.errors, "standard input: too large to load (more than 100 bytes")) << large.errors;
  // This journal is 24 bytes long, over the limit of 10, so an option named for models bounds a
  // journal from standard input as well.
  const ProgramRun journal = Zundrel({"--max-model-size", "10", "replay", "-"}, WithInput("model plate.zmodel.json\n"));
  EXPECT_EQ(journal.status, 2);
  EXPECT_TRUE(Contains(journal.errors, "too large")) << journal.errors;
  // The first dash uses the input up and is reported as sound; the second finds it spent. The
  // earlier result stays on standard output although the status becomes 2.
  const ProgramRun twice = Zundrel({"check", "-", "-"}, WithInput(model));
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.out, "standard input: ok\n");
  EXPECT_TRUE(Contains(twice.errors, "it can be read only once")) << twice.errors;
}

TEST(Check, ReportsEachModelAndFailsWhenOneIsBad) {
  const std::string good = Data("plate.zmodel.json");
  const std::string bad = Data("broken.zmodel.json");
  // The bad model stands between two good ones to show that checking goes on after a failure, and
  // that a later success does not reset the status. The same path given twice is checked twice.
  const ProgramRun run = Zundrel({"check", good, bad, good});
  EXPECT_EQ(run.status, 2);
  // An exact comparison: the bad model must leave no trace on standard output, and its report goes
  // to standard error.
  EXPECT_EQ(run.out, good + ": ok\n" + good + ": ok\n");
  EXPECT_TRUE(Contains(run.errors, bad)) << run.errors;
}

TEST(Export, ADashWritesTheProductToStandardOutput) {
  const std::filesystem::path folder = TestFolder("repository");
  const std::string url = "sqlite:" + (folder / "team.db").string();
  // An assertion that ends the test, since the export below has nothing to read unless this import
  // has filled the repository.
  ASSERT_EQ(Zundrel({"import", Data("plate.zmodel.json"), url}).status, 0);
  const ProgramRun exported = Zundrel({"export", url + "#Plate", "-"});
  EXPECT_EQ(exported.status, 0) << exported.errors;
  // The exported product must equal what show prints for the original file. That covers the round
  // trip through the repository, and also that export adds no message of its own to the standard
  // output it writes the product to.
  EXPECT_EQ(exported.out, Zundrel({"show", Data("plate.zmodel.json")}).out);
}

/// The sources' catalogs and styles, with the edit panel's style binding a handler the panel does
/// not declare: the panel opens without controls.
std::filesystem::path ResourcesWithABrokenPanelStyle() {
  const std::filesystem::path folder = TestFolder("resources");
  const std::filesystem::path sources = ZUNDREL_SOURCE_RESOURCES;
  // Catalogs and styles are both copied because the program is then pointed at this folder by
  // --resources. Working on a copy keeps the edit below out of the source tree.
  std::filesystem::copy(sources / "catalogs", folder / "catalogs", std::filesystem::copy_options::recursive);
  std::filesystem::copy(sources / "styles", folder / "styles", std::filesystem::copy_options::recursive);
  const std::filesystem::path style = folder / "styles" / "QORPLMParmEditPanel.QORSYPStyle.zstyle";
  std::string text = ReadFile(style);
  const std::size_t at = text.find("OnPlmParamTitleEditCB");
  // A fatal assertion can't be used in a function that returns a value, so a missing name is
  // recorded as a failure and the function goes on. The test below then guards the replacement,
  // because replace() throws for a position of npos.
  EXPECT_NE(at, std::string::npos);
  // 21 is the length of the handler's name, and the new name, with "le" turned into "el", is just
  // as long. If the handler is renamed in the style, the search text, this count and the message
  // expected by the strict replay have to follow.
  if (at != std::string::npos) text.replace(at, 21, "OnPlmParamTitelEditCB");
  // The unnamed stream is closed at the end of this statement, so the whole text is on disk before
  // a program reads it. Binary mode keeps the line ends as they were read.
  std::ofstream(style, std::ios::binary) << text;
  return folder;
}

TEST(StrictReplay, FailsABrokenPanelThatTheLenientReplayPasses) {
  const std::string resources = ResourcesWithABrokenPanelStyle().string();
  const std::string journal = Data("broken-panel.zjl");
  // Stored journals rely on the lenient outcome: it stays.
  EXPECT_EQ(Zundrel({"--resources", resources, "replay", "--quiet", journal}).status, 0);

  // The same journal and resources as the lenient run, with --strict as the one difference, so the
  // change from status 0 to 1 comes from that option.
  const ProgramRun strict = Zundrel({"--resources", resources, "replay", "--quiet", "--strict", journal});
  EXPECT_EQ(strict.status, 1) << strict.out << strict.errors;
  EXPECT_TRUE(Contains(strict.out, journal + ":5: failed: check failure that no 'expect checks' names: style not "
                                             "applied: the introspection meta-class of QORPLMParmEditPanel declares "
                                             "no handler \"OnPlmParamTitelEditCB\""))
      << strict.out;
  EXPECT_TRUE(Contains(strict.out, "0 passed, 1 failed\n")) << strict.out;

  // A journal that means to cause the check failure names it, and passes.
  const ProgramRun named =
      Zundrel({"--resources", resources, "replay", "--quiet", "--strict", Data("broken-panel-expected.zjl")});
  EXPECT_EQ(named.status, 0) << named.out << named.errors;
  // The same journal on the sound style fails: the check failure it names does not happen.
  const ProgramRun sound = Zundrel({"replay", "--quiet", "--strict", Data("broken-panel-expected.zjl")});
  // This run leaves out --resources and so uses the unedited style. An "expect checks" line
  // therefore works both ways: it excuses a failure that happens and fails when the failure stays
  // away.
  EXPECT_EQ(sound.status, 1) << sound.out;
  EXPECT_TRUE(Contains(sound.out, ":5: failed: expect checks")) << sound.out;
}

TEST(StrictReplay, FailsAModuleThatTakesAnotherModulesCommandOver) {
  // The two folders are joined by a colon, built modules first. That order fits the report below,
  // in which the rival replaces a class that module Zundrel had registered.
  const std::string modules = std::string(ZUNDREL_BUILT_MODULES) + ":" + ZUNDREL_RIVAL_MODULES;
  const std::string journal = Data("holding.zjl");
  const ProgramRun lenient = Zundrel({"--module-path", modules, "replay", "--quiet", journal});
  EXPECT_EQ(lenient.status, 0) << lenient.out << lenient.errors;
  // One text serves both runs, which wrap it differently: the lenient replay prints it on standard
  // error after "check failure: ", the strict one on standard output after the journal's name and
  // line.
  const std::string report = "module RunnerRivalModule replaces the class \"QORPLMParmPublishSynchroCmd\" that module "
                             "Zundrel registered under the same name";
  // The platform says so whether the replay is strict or not.
  EXPECT_TRUE(Contains(lenient.errors, "check failure: " + report)) << lenient.errors;

  const ProgramRun strict = Zundrel({"--module-path", modules, "replay", "--quiet", "--strict", journal});
  EXPECT_EQ(strict.status, 1) << strict.out << strict.errors;
  EXPECT_TRUE(Contains(strict.out, journal + ":2: failed: check failure that no 'expect checks' names: " + report))
      << strict.out;
}

TEST(JunitReport, HasATestCaseForEachJournalAndTheOutputListsThoseThatFailed) {
  const std::filesystem::path folder = TestFolder("junit");
  const std::string report = (folder / "results.xml").string();
  const std::string passing = Data("holding.zjl");
  const std::string failing = Data("failing-expectation.zjl");
  const std::string unrunnable = Data("unknown-command.zjl");
  // One journal of each outcome: passed, failed an expectation, could not be run. The status is
  // the graver one, 2 for the journal that could not be run, not 1 for the failed expectation.
  const ProgramRun run = Zundrel({"replay", "--quiet", "--junit", report, passing, failing, unrunnable});
  EXPECT_EQ(run.status, 2) << run.out << run.errors;
  // The summary counts the journal that was not run among the failed, giving 2, while the XML
  // below splits the same two into one failure and one error.
  EXPECT_TRUE(Contains(run.out, "Failed journals:\n  " + failing + " (failed)\n  " + unrunnable +
                                    " (not run)\n1 passed, 2 failed\n"))
      << run.out;

  const std::string xml = ReadFile(report);
  // rfind with position 0 can match only at the very start, so this tests that the declaration
  // comes first, without searching the rest of the report.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << xml;
  EXPECT_TRUE(Contains(xml, "<testsuite name=\"zundrel replay\" tests=\"3\" failures=\"1\" errors=\"1\"")) << xml;
  // A pattern is needed because the time differs from run to run; its form is fixed at three
  // decimals. The "/>" right after it shows that a journal that passed has an empty element.
  EXPECT_TRUE(std::regex_search(xml, std::regex("<testcase name=\"" + passing +
                                                "\" classname=\"zundrel.replay\" "
                                                "time=\"[0-9]+\\.[0-9]{3}\"/>")))
      << xml;
  EXPECT_TRUE(Contains(xml, "<failure message=\"" + failing + ":4: failed: expect param Plate/Length value 0.5\">"))
      << xml;
  EXPECT_TRUE(Contains(xml, "  expected: 0.5\n  found:    0.0125\n")) << xml;
  // Inside an attribute in double quotes XML allows an apostrophe either plain or as an entity, so
  // both spellings are accepted.
  EXPECT_TRUE(Contains(xml, "<error message=\"" + unrunnable + ":5: unknown command &apos;frobnicate&apos;\">") ||
              Contains(xml, "<error message=\"" + unrunnable + ":5: unknown command 'frobnicate'\">"))
      << xml;
}

TEST(JunitReport, ThatCannotBeWrittenIsSaid) {
  const std::filesystem::path folder = TestFolder("junit-folder");
  // A folder is given where a file is wanted, so it can't be opened for writing. The journal
  // itself passes, which leaves the unwritten report as the cause of status 2.
  const ProgramRun run = Zundrel({"replay", "--quiet", "--junit", folder.string(), Data("holding.zjl")});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Contains(run.errors, "zundrel: cannot write the JUnit report: " + folder.string())) << run.errors;
}

/// The long options a help text lists.
std::set<std::string> LongOptions(const std::string& text) {
  std::set<std::string> options;
  // An option counts at the start of the text or after a space or comma, so two hyphens inside a
  // word are not taken for one. The name ends at the first character that is neither a small
  // letter nor a hyphen: "--author NAME" yields "--author". The second group leaves out the
  // character in front.
  const std::regex option("(^|[ ,])(--[a-z][a-z-]*)");
  for (auto match = std::sregex_iterator(text.begin(), text.end(), option); match != std::sregex_iterator(); ++match)
    options.insert((*match)[2]);
  return options;
}

/// The manual page as text: roff's escapes of hyphens and backslashes undone, fonts dropped.
std::string ManualText() {
  std::string page = ReadFile(ZUNDREL_RUNNER_MANUAL);
  // The order matters: hyphens and fonts are handled before "\e", which puts new backslashes into
  // the text. The other way round, a literal "\efB" would turn into "\fB" and then be dropped as a
  // font change.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\\-", "-"},
                                 {"\\fB", ""},
                                 {"\\fI", ""},
                                 {"\\fR", ""},
                                 {"\\e", "\\"},
                                 {"\\&", ""}}) {
    // The search resumes behind the text just put in, so a replacement is not replaced again:
    // "\ee" becomes "\e" and stays so. Where the replacement is empty, it resumes at the same
    // place, which now holds the text that followed.
    for (std::size_t at = page.find(from); at != std::string::npos; at = page.find(from, at + to.size()))
      page.replace(at, from.size(), to);
  }
  return page;
}

TEST(ManualPage, ListsWhatTheHelpOfEachCommandListsInTheSameWords) {
  const std::string manual = ManualText();
  // Kept by hand: a new command is not compared with the manual until it is added here. A command
  // of a group is written as its two words.
  const std::vector<std::vector<std::string>> commands{
      {"replay"},   {"show"},    {"check"},    {"monkey"}, {"import"},          {"export"},
      {"history"},  {"revert"},  {"diff"},     {"init"},   {"version"},         {"branch"},
      {"branches"}, {"release"}, {"obsolete"}, {"merge"},  {"table", "export"}, {"table", "import"},
      {"help"}};
  // The general help and the group's help are compared for options and descriptions too, but have
  // no synopsis line to look for, so they are put in before the loop.
  std::vector<std::string> helps{Zundrel({"--help"}).out, Zundrel({"help", "table"}).out};
  for (const std::vector<std::string>& command : commands) {
    std::string name;
    for (const std::string& word : command)
      name += (name.empty() ? "" : " ") + word;
    // The line end is part of what is sought. Without it, "branch" would be found in the line for
    // "branches" and a missing synopsis would go unnoticed.
    EXPECT_TRUE(Contains(manual, ".B zundrel " + name + "\n")) << name << " has no synopsis";
    std::vector<std::string> help{"help"};
    help.insert(help.end(), command.begin(), command.end());
    helps.push_back(Zundrel(help).out);
  }
  for (const std::string& help : helps) {
    // An empty help would give both loops below nothing to compare, and the test would pass
    // without having checked that command.
    ASSERT_FALSE(help.empty());
    for (const std::string& option : LongOptions(help)) {
      if (option == "--help") continue;
      EXPECT_TRUE(Contains(manual, option)) << option << " is in --help, not in the manual page";
    }
    // Every description --help gives (the text after an option's column) is the manual's too.
    const std::regex described("\n  [^ ].*?  +([A-Z][^\n]+)");
    for (auto match = std::sregex_iterator(help.begin(), help.end(), described); match != std::sregex_iterator();
         ++match) {
      const std::string text = (*match)[1];
      if (Contains(text, "Show this help")) continue;
      EXPECT_TRUE(Contains(manual, text)) << "the manual page lacks: " << text;
    }
  }
}

/// The completions bash offers for the words `line` (the last one being completed), in the tests'
/// data folder.
std::string BashCompletes(const std::string& line) {
  const std::filesystem::path folder = TestFolder("bash");
  // Does by hand what bash does before it calls a completion function: it fills COMP_WORDS and
  // points COMP_CWORD at the last word. The line goes in unquoted so that bash splits it; a final
  // "" makes an empty last word, so `zundrel --locale ""` gives three words and index 2. The
  // change of folder lets file names complete from the fixtures.
  const std::string script = "cd " + zundrel_test::ShellQuoted(kData.string()) + " && source " +
                             zundrel_test::ShellQuoted(ZUNDREL_BASH_COMPLETION) + " && COMP_WORDS=(" + line +
                             ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zundrel; echo \"${COMPREPLY[*]}\"";
  std::ofstream(folder / "complete.sh") << script << '\n';
  const ProgramRun run = zundrel_test::RunProgram("bash", {(folder / "complete.sh").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  return run.out;
}

TEST(Completion, BashCompletesCommandsOptionValuesAndFilesOfTheirKind) {
  // The replies are joined by spaces into one string, so their order is tested as well as their
  // content.
  EXPECT_EQ(BashCompletes("zundrel re"), "replay revert release\n");
  EXPECT_EQ(BashCompletes("zundrel --locale \"\""), "en fr keys\n");
  EXPECT_EQ(BashCompletes("zundrel --locale fr replay --st"), "--strict\n");
  // "fail" completes to a journal here, while "pl" after check gives a model: what is offered
  // depends on the command. A new fixture whose name starts the same way would change these
  // results.
  EXPECT_EQ(BashCompletes("zundrel replay --strict fail"), "failing-expectation.zjl\n");
  EXPECT_EQ(BashCompletes("zundrel check pl"), "plate.zmodel.json\n");
  EXPECT_EQ(BashCompletes("zundrel help mon"), "monkey\n");
  // A command's second argument is not its first: history takes a URL, then a path.
  EXPECT_EQ(BashCompletes("zundrel export sqlite:team.db#Plate pl"), "plate.zmodel.json\n");
  // No reply prints as a bare line end. The word is in the URL's place, so the model file that
  // matches "pl" must not be offered.
  EXPECT_EQ(BashCompletes("zundrel history pl"), "\n");
  // A group's commands, then each one's arguments and options.
  EXPECT_EQ(BashCompletes("zundrel table \"\""), "export import\n");
  EXPECT_EQ(BashCompletes("zundrel --quiet table ex"), "export\n");
  EXPECT_EQ(BashCompletes("zundrel table export pl"), "plate.zmodel.json\n");
  // Options are still completed after both arguments are filled in.
  EXPECT_EQ(BashCompletes("zundrel table export plate.zmodel.json out.csv --co"), "--columns\n");
  EXPECT_EQ(BashCompletes("zundrel table import --d"), "--dry-run\n");
}

TEST(Completion, TheZshFunctionIsValidZsh) {
  // With -n zsh reads the script and checks its syntax without running it.
  const ProgramRun run = zundrel_test::RunProgram("zsh", {"-n", ZUNDREL_ZSH_COMPLETION});
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string text = ReadFile(ZUNDREL_ZSH_COMPLETION);
  // zsh's completion system looks for this tag on the first line to learn which command the
  // function serves, so nothing may come before it.
  EXPECT_EQ(text.rfind("#compdef zundrel\n", 0), 0u);
  EXPECT_TRUE(Contains(text, "'--locale=[")) << text;
  // The star lets the argument repeat, as replay takes several journals, and the pattern limits
  // the offered files to journals.
  EXPECT_TRUE(Contains(text, "'*:JOURNAL:_files -g \"*.zjl\"'")) << text;
}

} // namespace
