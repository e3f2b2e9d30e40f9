// Bad inputs given to the real zundrel program: malformed and hostile model files, malformed
// journals, and resource names that hold path separators. Each is refused with status 2 and a
// short message that names the file (and the line or JSON path) and the fault, and nothing is
// written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kReadableMessage = 2000; // bytes: a refusal never quotes a whole huge text

// Returns an empty string when the file cannot be opened, so a run that left no error file looks
// like one without a message.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reserves the full size first, since some cases repeat a part 100000 times; zero times gives an
// empty string.
std::string Repeated(const std::string& part, std::size_t times) {
  std::string text;
  text.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i)
    text += part;
  return text;
}

// Pastes the pieces together without checking them, so a caller can pass a broken root: with a
// string left open, the final brace simply becomes part of that string. Several cases expect exact
// columns, which count from the start of this text, so changing a word or a space here shifts
// them.
std::string Model(const std::string& root, const std::string& settings = "{}") {
  return R"({"format": "zundrel-model", "version": 1, "settings": )" + settings + R"(, "root": )" + root + "}";
}
// Fixes the root's id as Bracket and its only array as parameters. The cases rely on both, in
// paths such as "Bracket/B" and in JSON paths such as /root/parameters/0.
std::string ModelWith(const std::string& parameters) {
  return Model(R"({"id": "Bracket", "parameters": [)" + parameters + "]}");
}

/// Objects nested `depth` deep under the root.
std::string NestedObjects(std::size_t depth) {
  // The opening part leaves its children array open, and the same number of "]}" closes them
  // again. Depth 2 gives an Arm holding an Arm whose own children array is empty.
  return Model(R"({"id": "Bracket", "children": [)" + Repeated(R"({"id": "Arm", "children": [)", depth) +
               Repeated("]}", depth) + "]}");
}
std::string NestedAggregations(std::size_t depth) {
  // Ends inside an open parameters array, so that repeating it nests each aggregation in the one
  // before it.
  const std::string aggregation = R"({"id": "A", "class": "PCCMemParameterAggregation", "type": "StringParameter",)"
                                  R"( "parameters": [)";
  return ModelWith(Repeated(aggregation, depth) + Repeated("]}", depth));
}

// A valid parameter on its own: the good models use it once, and the duplicate cases put its id in
// twice.
const std::string kLength = R"({"id": "Length", "type": "LengthParameter", "value": 0.1})";
const std::string kTenMegabytes(10 * 1000 * 1000, 'x');

/// A scratch folder per test that knows what it held, to tell whether a run wrote anything.
class ScratchFolder {
public:
  // mkdtemp writes the unique suffix into the pattern itself, so it needs the string's own
  // writable buffer. The unique name keeps tests that run at the same time apart.
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zundrel-bad-XXXXXX").string();
    _path = ::mkdtemp(pattern.data());
  }
  // remove_all does not follow symbolic links, so a link to a device is removed and its target
  // left alone.
  ~ScratchFolder() { std::filesystem::remove_all(_path); }
  // The stream is a temporary that ends with its statement, so the file is flushed and closed
  // before its path is returned and a program can read it. An existing file of that name is
  // replaced. Binary mode keeps NUL and malformed bytes as given.
  std::filesystem::path Write(const std::string& name, const std::string& contents) const {
    std::ofstream(_path / name, std::ios::binary) << contents;
    return _path / name;
  }
  // Sorted because a directory is listed in no fixed order, and tests compare the list taken
  // before a run with the one taken after it.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(_path))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  const std::filesystem::path& Path() const { return _path; }

private:
  std::filesystem::path _path;
};

struct ProgramRun {
  // Stays -1 when the command did not exit normally, a value no real exit status can have.
  int status = -1;
  std::string errors;
};

/// Runs zundrel with `arguments`; its outputs go to a folder of their own, away from the inputs. A
/// run that hangs (reading a FIFO, say) is stopped after a minute and fails its test.
ProgramRun RunProgram(const std::vector<std::string>& arguments) {
  // Lives until the return value has been built, so the error text is read before the folder is
  // removed.
  const ScratchFolder outputs;
  // When the minute is over, timeout ends the program and reports a status of its own, neither 0
  // nor 2, so the caller's status check fails. If the program ignores the first signal, it is
  // killed five seconds later.
  std::string command = std::string("timeout --kill-after=5 60 '") + ZUNDREL_PROGRAM + "'";
  // Single quotes make the shell pass spaces and backslashes through unchanged, as in ..\fr. An
  // argument must therefore hold no single quote itself, since that would end the quoting.
  for (const std::string& argument : arguments)
    command += " '" + argument + "'";
  command += " >'" + (outputs.Path() / "out").string() + "' 2>'" + (outputs.Path() / "errors").string() + "'";
  // The result is a wait status, not an exit code; it has to be decoded by the macros below before
  // it can be compared with 2.
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(outputs.Path() / "errors")};
}

/// Status 2, and a short message that starts with `where` (the file, and the line) and then says
/// `what`.
void ExpectRefusal(const ProgramRun& run, const std::string& where, const std::string& what) {
  EXPECT_EQ(run.status, 2) << run.errors.substr(0, 1000);
  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // for a prefix.
  EXPECT_EQ(run.errors.rfind(where, 0), 0u) << run.errors.substr(0, 1000);
  // The search begins behind the prefix, so words that also occur in the file's path cannot
  // satisfy it. An empty `what` is found there whenever the prefix is, which leaves only the
  // status, place and length to check.
  EXPECT_NE(run.errors.find(what, where.size()), std::string::npos) << run.errors.substr(0, 1000);
  EXPECT_LT(run.errors.size(), kReadableMessage) << run.errors.substr(0, 1000);
}

struct BadModelCase {
  const char* name;
  std::string text;
  std::string message; // what the message says after the file's name
  // Without this the test framework would print the members of a failing case, up to ten megabytes
  // of text.
  friend void PrintTo(const BadModelCase& c, std::ostream* out) { *out << c.name; }
};

class BadModelTest : public testing::TestWithParam<BadModelCase> {};

TEST_P(BadModelTest, CheckAndReplayRefuseItWithItsMessageAndWriteNothing) {
  ScratchFolder folder;
  const std::filesystem::path model = folder.Write("bad.zmodel.json", GetParam().text);
  // The journal names the model relative to its own folder, while the expected message holds the
  // full path. Its second line is the trap: a replay that went on after the refusal would create
  // written.zmodel.json.
  const std::filesystem::path journal = folder.Write("open.zjl", "model bad.zmodel.json\nsave written.zmodel.json\n");
  // Taken after both inputs are written, so a difference later can come only from the program.
  const std::vector<std::string> before = folder.Names();

  ExpectRefusal(RunProgram({"check", model.string()}), model.string(), GetParam().message);
  ExpectRefusal(RunProgram({"replay", "--quiet", journal.string()}), journal.string() + ":1: " + model.string(),
                GetParam().message);
  EXPECT_EQ(folder.Names(), before);
}

// Columns can be checked by hand: the text before the root takes 66 bytes and the byte \xff is the
// 30th of its root, which gives 1:96 for InvalidUtf8. The cut path is counted in full: 5 bytes of
// "/root" and 100 times the 11 of "/children/0" make 1105. The literal in InvalidUtf8 is split
// before "b" because b is a hex digit and would be read into the escape \xfe.
INSTANTIATE_TEST_SUITE_P(
    Files, BadModelTest,
    testing::Values(
        // The JSON path of the level too deep is cut to a readable length.
        BadModelCase{"ObjectsNestedTooDeep", NestedObjects(5000),
                     "/childre... (1105 bytes): nested deeper than 100 objects and aggregations"},
        BadModelCase{"AggregationsNestedTooDeep", NestedAggregations(5000),
                     "/parameters/0... (1316 bytes): nested deeper than 100 objects and aggregations"},
        BadModelCase{"DeeplyNestedArrays",
                     Model(R"({"id": "Bracket", "title": )" + Repeated("[", 100000) + Repeated("]", 100000) + "}"),
                     ": /root/title: must be a string"},
        BadModelCase{"NumberTooLarge", ModelWith(R"({"id": "L", "type": "LengthParameter", "value": 1e400})"),
                     ":1:152: not valid JSON (number overflow parsing '1e400')"},
        BadModelCase{"LimitTooLarge",
                     ModelWith(R"({"id": "L", "type": "LengthParameter",)"
                               "\n"
                               R"("max": {"value": -1e999, "mode": 1}})"),
                     ":2:23: not valid JSON (number overflow parsing '-1e999')"},
        BadModelCase{"ListItemTooLarge",
                     ModelWith(R"({"id": "L", "type": "RealParameter", "valueMode": 2, "multiple": [1, 2e308]})"),
                     "not valid JSON (number overflow parsing '2e308')"},
        BadModelCase{"NaN", ModelWith(R"({"id": "R", "type": "RealParameter", "value": NaN})"),
                     ":1:146: not valid JSON (syntax error while parsing value - invalid literal"},
        BadModelCase{"Infinity", ModelWith(R"({"id": "R", "type": "RealParameter", "value": -Infinity})"),
                     "not valid JSON (syntax error while parsing value - invalid number"},
        BadModelCase{"InvalidUtf8",
                     Model("{\"id\": \"Bracket\", \"title\": \"a\xff\xfe"
                           "b\"}"),
                     ":1:96: not valid JSON (syntax error while parsing value - invalid string: ill-formed UTF-8 "
                     "byte; last read: '\"a\\xFF')"},
        BadModelCase{"LoneSurrogate", Model(R"({"id": "Bracket", "title": "\ud800"})"),
                     "not valid JSON (syntax error while parsing value - invalid string: surrogate"},
        BadModelCase{"DuplicateParameterIds", ModelWith(kLength + ", " + kLength),
                     ": /root/parameters/1/id: duplicate id \"Length\" among siblings"},
        BadModelCase{"ObjectAndParameterWithOneId",
                     Model(R"({"id": "Bracket", "parameters": [)" + kLength + R"(], "children": [{"id": "Length"}]})"),
                     ": /root/children/0/id: duplicate id \"Length\" among siblings"},
        BadModelCase{"NavigationCycle",
                     ModelWith(R"({"id": "A", "navigationOf": "Bracket/B"}, {"id": "B", "navigationOf": "Bracket/C"},)"
                               R"( {"id": "C", "navigationOf": "Bracket/A"})"),
                     ": /root/parameters/0/navigationOf: navigation cycle: Bracket/A leads back to itself"},
        BadModelCase{"NavigationToItself", ModelWith(R"({"id": "A", "navigationOf": "Bracket/A"})"),
                     ": /root/parameters/0/navigationOf: navigation cycle"},
        BadModelCase{"TenMegabyteTypeName", ModelWith(R"({"id": "L", "type": ")" + kTenMegabytes + R"("})"),
                     ": /root/parameters/0/type: unknown type \"xxxxxxxx"},
        BadModelCase{"TenMegabyteTextForANumber",
                     ModelWith(R"({"id": "L", "type": "LengthParameter", "value": ")" + kTenMegabytes + R"("})"),
                     ": /root/parameters/0/value: must be a number"},
        BadModelCase{"TenMegabyteIdWithASlash",
                     ModelWith(R"({"id": "/)" + kTenMegabytes + R"(", "type": "RealParameter"})"),
                     ": /root/parameters/0/id: must not hold '/'"},
        BadModelCase{"TenMegabyteStringLeftOpen", Model(R"({"id": "Bracket", "title": ")" + kTenMegabytes),
                     "not valid JSON (syntax error while parsing value - invalid string: missing closing quote"},
        BadModelCase{
            "PatternTooLong",
            Model(R"({"id": "Bracket"})", R"({"formats": {"Code": {"pattern": ")" + Repeated("(", 20000) + R"("}}})"),
            ": /settings/formats/Code/pattern: pattern is longer than 1000 characters"},
        BadModelCase{"PatternRepeatedPastCounting",
                     Model(R"({"id": "Bracket"})", R"({"formats": {"Code": {"pattern": "A{99999999999999999999}"}}})"),
                     ": /settings/formats/Code/pattern: pattern is no valid ECMAScript regular expression (offset 7: "
                     "number too big in {} quantifier)"},
        BadModelCase{"Empty", "", ":1:1: not valid JSON"}),
    [](const testing::TestParamInfo<BadModelCase>& info) { return std::string(info.param.name); });

TEST(BadModelTest, ANavigationChainOfTwentyThousandLoadsAtOnce) {
  // Refusing a cycle once took quadratic time: a long chain that ends at a parameter is fine.
  std::string entries;
  // N0 points to N1, N1 to N2 and so on up to N19999, which points to N20000. That last entry is
  // added below as a real parameter, so the chain ends without a cycle, and it also follows the
  // last comma, which keeps the JSON valid.
  for (int i = 0; i < 20000; ++i)
    entries +=
        R"({"id": "N)" + std::to_string(i) + R"(", "navigationOf": "Bracket/N)" + std::to_string(i + 1) + "\"}, ";
  ScratchFolder folder;
  const std::filesystem::path model =
      folder.Write("chain.zmodel.json", ModelWith(entries + R"({"id": "N20000", "type": "RealParameter"})"));
  // No time is measured here: a load that became far too slow would run into the one-minute stop
  // and end with a status other than 0.
  const ProgramRun run = RunProgram({"check", model.string()});
  EXPECT_EQ(run.status, 0) << run.errors.substr(0, 1000);
}

TEST(BadModelTest, ASpecialFileIsRefusedBeforeItIsRead) {
  // Reading a FIFO blocks until a writer comes; /dev/zero never ends.
  ScratchFolder folder;
  const std::filesystem::path fifo = folder.Path() / "pipe.zmodel.json";
  // No process opens this FIFO for writing, so a program that tried to read it would hang until it
  // is stopped.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The link has an ordinary model name, and the refusal has to describe what it leads to: a
  // character device.
  std::filesystem::create_symlink("/dev/zero", folder.Path() / "zero.zmodel.json");
  const std::vector<std::pair<std::string, std::string>> files{{"pipe.zmodel.json", "a FIFO"},
                                                               {"zero.zmodel.json", "a character device"}};
  for (const auto& [name, kind] : files) {
    const std::filesystem::path model = folder.Path() / name;
    // The journal is written anew on each pass, so that its first line names the file under test.
    const std::filesystem::path journal = folder.Write("open.zjl", "model " + name + "\nsave written.zmodel.json\n");
    const std::string refusal = ": cannot read (" + kind + ", not a regular file)";
    ExpectRefusal(RunProgram({"check", model.string()}), model.string(), refusal);
    ExpectRefusal(RunProgram({"replay", "--quiet", journal.string()}), journal.string() + ":1: " + model.string(),
                  refusal);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "written.zmodel.json"));
}

TEST(BadModelTest, AModelLargerThanTheLimitIsRefusedUnlessTheLimitIsRaised) {
  ScratchFolder folder;
  const std::filesystem::path model = folder.Write("ok.zmodel.json", ModelWith(kLength));
  // Measured on disk because the message quotes the exact size. The model takes 159 bytes: above
  // the limit of 100, below 1KB.
  const std::string size = std::to_string(std::filesystem::file_size(model));
  ExpectRefusal(RunProgram({"--max-model-size", "100", "check", model.string()}), model.string(),
                ": too large to load (" + size + " bytes; a model file may hold at most 100 bytes)");
  // A limit of 0 must not refuse everything: it lifts the limit, and the same file loads.
  for (const char* raised : {"1KB", "0"}) {
    const ProgramRun run = RunProgram({"--max-model-size", raised, "check", model.string()});
    EXPECT_EQ(run.status, 0) << raised << ": " << run.errors;
  }
}

TEST(BadModelTest, NestingPastTheLimitIsRefusedAtOnceWhereverItIs) {
  // A document tree of a megabyte of brackets took gigabytes: the reader stops at the limit.
  ScratchFolder folder;
  // The brackets are never closed, so the text is not valid JSON either. The message about depth
  // shows that reading stopped at the limit and did not go on to the end of the text.
  const std::string brackets(1'000'000, '[');
  const std::filesystem::path model =
      folder.Write("deep.zmodel.json", Model(R"({"id": "Bracket", "notes": )" + brackets));
  ExpectRefusal(RunProgram({"check", model.string()}),
                model.string() + ":1:", "nested deeper than 512 arrays and objects");
}

struct BadJournalCase {
  const char* name;
  std::string journal; // run after "model ok.zmodel.json", and followed by a save
  std::string message; // what the message says after "<journal>:LINE: "
  // Prints only the name, as some journals hold ten megabytes.
  friend void PrintTo(const BadJournalCase& c, std::ostream* out) { *out << c.name; }
};

class BadJournalTest : public testing::TestWithParam<BadJournalCase> {};

TEST_P(BadJournalTest, ReplayStopsWithItsLineAndWritesNothing) {
  ScratchFolder folder;
  folder.Write("ok.zmodel.json", ModelWith(kLength));
  const std::filesystem::path journal =
      folder.Write("bad.zjl", "model ok.zmodel.json\n" + GetParam().journal + "\nsave written.zmodel.json\n");
  const std::vector<std::string> before = folder.Names();
  ExpectRefusal(RunProgram({"replay", "--quiet", journal.string()}), journal.string() + ":2: ", GetParam().message);
  EXPECT_EQ(folder.Names(), before);
}

// The backslashes are escaped for C++ too: "a\\qb" reaches the journal as a\qb. The NUL byte is
// added as a one-character string because a plain literal would end at it, and the message must
// show it as the two characters \0. 99999999999 does not fit a 32-bit integer, so the number's
// range matters as well as its digits. MissingModel expects no words of its own: the status and
// the line number are enough.
INSTANTIATE_TEST_SUITE_P(
    Journals, BadJournalTest,
    testing::Values(
        BadJournalCase{"QuoteLeftOpen", "type PlmParamTitleEditor \"abc", "bad quoting: a quoted word is not closed"},
        BadJournalCase{"UnknownEscape", "type PlmParamTitleEditor \"a\\qb\"", "bad quoting: unknown escape \\q"},
        BadJournalCase{"BackslashAtTheEnd", "type PlmParamTitleEditor \"a\\", "bad quoting: a backslash at the end"},
        BadJournalCase{"QuoteInsideAWord", "select Bracket/\"Length\"", "bad quoting: a quote inside a word"},
        BadJournalCase{"ClosingQuoteGlued", "type PlmParamTitleEditor \"a\"b", "bad quoting: a closing quote must"},
        BadJournalCase{"UnknownCommand", "frobnicate", "unknown command 'frobnicate'"},
        BadJournalCase{"MissingWords", "type PlmParamTitleEditor", "wrong arguments; write: type CONTROL \"TEXT\""},
        BadJournalCase{"LineNumberTooLarge", "choose DisplayUnitCombo 99999999999",
                       "a combo line is a number from 0, not '99999999999'"},
        BadJournalCase{"NegativeLineNumber", "choose DisplayUnitCombo -1", "a combo line is a number from 0"},
        BadJournalCase{"UnknownExpectation", "expect PlmParamTitleEditor colour", "unknown expectation"},
        BadJournalCase{"ListFieldOfOneWord", "expect param Bracket/Length value 1 2", "the field value takes one word"},
        BadJournalCase{"NothingSelected", "edit", "nothing is selected to edit"},
        BadJournalCase{"NoFrameOpen", "click AddAuthValueBtn", "no frame is open"},
        BadJournalCase{"TenMegabytePath", "select " + kTenMegabytes, "nothing at 'xxxxx"},
        BadJournalCase{"TenMegabyteCommand", kTenMegabytes, "unknown command 'xxxxx"},
        BadJournalCase{"MissingModel", "model ../no-such-folder/none.zmodel.json", ""},
        // The system would read the name up to the NUL byte only: another file.
        BadJournalCase{"NulInTheModelPath", "model ok.zmodel.json" + std::string(1, '\0') + ".old",
                       "ok.zmodel.json\\0.old: cannot read (the file name holds a NUL byte)"},
        BadJournalCase{"NulInTheSavePath", "save out.zmodel.json" + std::string(1, '\0') + ".old",
                       "out.zmodel.json\\0.old: cannot save (the file name holds a NUL byte)"},
        BadJournalCase{"SaveIntoAMissingFolder", "save no-such-folder/out.zmodel.json", "cannot save: "},
        // Resource names (catalog locales, command factories) are names, never paths.
        BadJournalCase{"LocaleWithSlash", "locale ../fr", "unknown locale '../fr'; write en, fr or keys"},
        BadJournalCase{"LocaleWithBackslash", "locale fr\\..\\en", "unknown locale"},
        BadJournalCase{"LocaleOfDots", "locale ..", "unknown locale '..'"},
        BadJournalCase{"CommandNamedByPath", "create ../QORPLMParmEditCmd",
                       "no command can be created under the name '../QORPLMParmEditCmd'"},
        BadJournalCase{"CommandNameWithSlash", "create Zundrel/QORPLMParmEditCmd",
                       "no command can be created under the name 'Zundrel/QORPLMParmEditCmd'"}),
    [](const testing::TestParamInfo<BadJournalCase>& info) { return std::string(info.param.name); });

TEST(BadJournalTest, AJournalThatCannotBeReadIsNamed) {
  ScratchFolder folder;
  // Two kinds of unreadable journal: a name that does not exist and a path that is a folder.
  for (const std::string& journal : {(folder.Path() / "none.zjl").string(), folder.Path().string()}) {
    ExpectRefusal(RunProgram({"replay", journal}), journal, ": cannot be read");
  }
  EXPECT_TRUE(folder.Names().empty());
}

TEST(BadJournalTest, ALocaleWithSeparatorsIsRefusedOnTheCommandLine) {
  ScratchFolder folder;
  // The model is valid, so the status 2 below can come only from the locale.
  const std::filesystem::path model = folder.Write("ok.zmodel.json", ModelWith(kLength));
  for (const char* locale : {"../en", "en/..", "..\\fr"}) {
    const ProgramRun run = RunProgram({"--locale", locale, "check", model.string()});
    EXPECT_EQ(run.status, 2) << locale;
    // The message must name the option, so that the user can tell which argument was refused.
    EXPECT_NE(run.errors.find("--locale"), std::string::npos) << run.errors;
  }
}

} // namespace
