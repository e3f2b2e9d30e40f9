// The zundrel program's commands and options, with every text that describes them.
#include "CommandLine.h"

#include "Exchange/ParameterExchange.h"

#include "Platform/Repository.h"
#include "Platform/ShownText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <limits>
#include <sstream>
#include <system_error>

namespace zundrel {
namespace {

/// CLI check of a ':'-separated list of folders: empty when each one exists.
std::string ExistingFolders(std::string& list) {
  // The list is split here rather than by CLI11, so the option keeps its text whole and one
  // message names the first folder that is missing. `/a::/b` is read as `/a`, an empty piece and
  // `/b`.
  std::stringstream folders(list);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::error_code error;
    // An empty piece, from a doubled or leading ':', is passed over. The error_code overload keeps
    // is_directory from throwing: a folder that cannot be examined counts as missing.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) return "Directory does not exist: " + folder;
  }
  // For CLI11 an empty string from a validator means accepted; other text becomes the message of
  // the refusal. The checks below follow the same convention.
  return "";
}

/// A word of the command line and its place in `argv`.
struct PlacedWord {
  // Index in `argv`, not among the words found: Parse starts its search for a group's subcommand
  // right after it.
  int at = 0;
  std::string word;
};

/// The first word of `argv` after `after` that is no option nor an option's value (of `app` or of
/// `command`, whose options it may hold): a command's name, or nothing when there is none.
std::optional<PlacedWord> NextCommandWord(const CLI::App& app, const CLI::App* command, int after, int argc,
                                          const char* const* argv) {
  // `after` is the index of a word already dealt with: 0 for the program's name, or the place of a
  // group such as `table` when its subcommand is sought. In `zundrel --locale fr replay x.zjl`,
  // index 1 is an option that takes a value, index 2 is skipped as that value, and `replay` is
  // returned with index 3.
  for (int i = after + 1; i < argc; ++i) {
    const std::string word = argv[i];
    // After `--` nothing counts as an option, so the next word is taken whatever it looks like. A
    // `--` that ends the line gives no word.
    if (word == "--") return i + 1 < argc ? std::optional<PlacedWord>(PlacedWord{i + 1, argv[i + 1]}) : std::nullopt;
    // A lone `-` has one character and counts as a word, not as an option.
    if (word.size() < 2 || word.front() != '-') return PlacedWord{i, word};
    // In `--locale=fr` the value is part of the same word, so the word after it must not be
    // skipped.
    if (word.find('=') != std::string::npos) continue;
    // The program's options are looked up first, then the group's. An option unknown to both is
    // passed over without a value; this search reports no errors and leaves that to the real
    // parse.
    const CLI::Option* option = app.get_option_no_throw(word);
    if (!option && command) option = command->get_option_no_throw(word);
    // A flag such as `--quiet` expects no value, so its maximum is 0 and the next word is still
    // looked at. One word at most is skipped, so an option of the program or of a group that took
    // several values would need more here.
    if (option && option->get_expected_max() > 0) ++i; // its value
  }
  return std::nullopt;
}

/// The command of `parent` named `name`, or null.
const CLI::App* SubcommandNamed(const CLI::App& parent, const std::string& name) {
  // The empty filter matters: with it CLI11 lists the subcommands as defined, while
  // get_subcommands() without an argument lists those met in the parse. Parse calls this before
  // anything is parsed.
  for (const CLI::App* sub : parent.get_subcommands({}))
    if (sub->get_name() == name) return sub;
  // Names are compared exactly, so `Replay` does not find `replay`.
  return nullptr;
}

/// The largest size a file can have (off_t): the top of --max-model-size's range.
constexpr std::uint64_t kLargestSize = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

/// Reads a size in bytes, with a unit or without (4GB, 512MiB, 1000); false when it is none or
/// lies outside 0 to kLargestSize.
bool ReadSize(const std::string& text, std::uint64_t& bytes) {
  // The text is read in two parts, the leading digits and then the unit. `bytes` is written only
  // on success, so a caller must look at the result before using it.
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
    ++digits;
  // Refuses a text that does not start with a digit, such as `GB`, `-1` or the empty text.
  if (digits == 0) return false;
  // Spaces are dropped and letters lowered, so `4 GB`, `4gb` and `4Gb` are one size. A digit after
  // a space lands in the unit and matches none: `1 000` is refused.
  std::string unit;
  for (std::size_t at = digits; at < text.size(); ++at)
    if (text[at] != ' ') unit += static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
  // Each unit with the power its base is raised to. The two rows of power 0 stand for plain bytes,
  // with or without a `b`.
  static const std::pair<const char*, unsigned> kUnits[] = {{"", 0},  {"b", 0}, {"k", 1}, {"m", 2},
                                                            {"g", 3}, {"t", 4}, {"p", 5}, {"e", 6}};
  // 0 means that no unit has matched; a match gives at least 1. The 128 bits hold the largest
  // product possible below, a number under 2^63 times 1024^6 = 2^60, which stays under 2^123.
  unsigned __int128 factor = 0;
  for (const auto& [letter, power] : kUnits) {
    const std::string name = letter;
    unsigned base = 0;
    // `k` and `kb` count in thousands, and `kib` on the next test in 1024s: 4GB is 4 * 1000^3 =
    // 4000000000, 512MiB is 512 * 1024^2 = 536870912. The test on the power keeps `bb` and `ib`
    // from passing as units.
    if (unit == name || (power > 0 && unit == name + "b")) base = 1000;
    if (power > 0 && unit == name + "ib") base = 1024;
    if (base == 0) continue;
    factor = 1;
    for (unsigned i = 0; i < power; ++i)
      factor *= base;
  }
  // No row matched, as with `4x` or `1.5GB`, whose unit would be `.5gb`.
  if (factor == 0) return false;
  unsigned __int128 number = 0;
  for (std::size_t at = 0; at < digits; ++at) {
    number = number * 10 + static_cast<unsigned>(text[at] - '0');
    // Tested at each digit, so that a text of any length stops here before the sum can overflow.
    if (number > kLargestSize) return false;
  }
  number *= factor;
  // The limit is tested again with the unit applied: 7EiB passes, while 8EiB is 2^63, one more
  // than kLargestSize, and is refused.
  if (number > kLargestSize) return false;
  bytes = static_cast<std::uint64_t>(number);
  return true;
}

/// CLI check and transform of --max-model-size: the size in bytes, or why it is refused.
std::string SizeInRange(std::string& text) {
  // Stays 0 when ReadSize fails, but is not used then: the function returns the message and leaves
  // `text` as it was given.
  std::uint64_t bytes = 0;
  if (!ReadSize(text, bytes))
    return "'" + qor::EscapeControls(text) + "' is no size from 0 (no limit) to " + std::to_string(kLargestSize) +
           " bytes (8 EiB); write a whole number of bytes, or one with a unit such as 4GB or 512MiB";
  // The text is replaced by plain digits, `4GB` by `4000000000`, so that CLI11's conversion to a
  // number meets no unit.
  text = std::to_string(bytes);
  return "";
}

/// CLI check of a revision number: a whole number from 1 to the largest revision a store keeps.
std::string RevisionInRange(const std::string& text) {
  // 64 bits signed, the same range as the one the message names.
  std::int64_t number = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars takes neither leading blanks nor a '+', and reports a number too large as a
  // failure. The test on `end` refuses `12x`, where the reading stops after 12; the last test
  // refuses 0 and negative numbers, which do parse.
  if (failure == std::errc() && end == text.data() + text.size() && number >= 1) return "";
  return "'" + qor::EscapeControls(text) + "' is no revision: write a whole number from 1 to " +
         std::to_string(std::numeric_limits<std::int64_t>::max());
}

/// CLI check of --author.
std::string AcceptableAuthor(const std::string& author) {
  // The result goes to CLI11 as it is, so it must be empty for a name that is accepted and the
  // reason otherwise.
  return qor::AuthorProblem(author);
}

// Shared by the model arguments of show, check, diff and table export. table import has a text of
// its own, since it writes the model back and takes no standard input for it.
const char* const kModelHelp =
    "Model file (.zmodel.json), '-' for standard input, or URL#ROOT of a repository (URL#ROOT@NAME a branch or a "
    "version, URL#ROOT@N revision N)";

/// CLI check of the name of a new branch or version.
std::string AcceptableName(const std::string& name) {
  // Used for the new names of version and branch and for the target of merge --into, so the three
  // accept the same names.
  return qor::PointNameProblem(name);
}

/// The column names of an exported file, for --columns.
std::string ColumnNames() {
  // Built from ExportColumns, so that the help of --columns follows the columns the export knows
  // without a second list to maintain.
  std::string names;
  for (const ExportColumn& column : ExportColumns())
    names += (names.empty() ? "" : ", ") + std::string(column.name);
  return names;
}

/// CLI check of one name of --columns.
std::string KnownColumn(const std::string& name) {
  // The name is tried as a selection of one column. The export's own choice of columns thus
  // decides, and the check cannot drift from it.
  ExchangeText error;
  if (ChooseColumns({name}, error)) return "";
  return error.English();
}

} // namespace

const ManualTexts& CommandLine::Manual() {
  // Made on the first call and kept until the program ends, so the reference returned stays valid.
  // The constructor takes the program's footer from here, which keeps the exit statuses in one
  // place.
  static const ManualTexts texts{
      "zundrel drives the Zundrel parameter module without a screen. A journal is a scripted session: it "
      "loads a model, selects parameters, edits, publishes and reorders them through the module, makes the "
      "user events a person would make, and states what it expects. The runner prints a transcript of what "
      "each line caused: warnings, message boxes, parameter writes, notifications, commands started and "
      "ended, check failures, errors. It also shows and checks model files, exchanges a product's parameters "
      "with a spreadsheet as CSV, and moves products in and out of repositories (an SQLite file, sqlite:PATH, or a "
      "PostgreSQL database, postgresql://...); wherever a "
      "MODEL is read, URL#ROOT of a product in a repository may stand instead, and '-' reads it from "
      "standard input.",
      "0 when every expectation held, 1 when one did not (monkey: a check failed; revert: what the revision "
      "changed has changed again since; diff: the products differ; merge: conflicts are left; table import: the "
      "module refused a change), 2 when a journal, a model or a repository cannot be used, when the command line "
      "is wrong, when the repository refuses what was asked (a version changed, a right missing), or when the "
      "output cannot be written.",
      {"LC_ALL, LC_MESSAGES, LANG: the language of the module's texts, when --locale is not given: the first "
       "of them that is set decides; fr_FR.UTF-8 and any other French locale give French, every other "
       "locale English.",
       "USER: the author of the revisions committed to an SQLite repository, when neither --author nor the "
       "system's user database names one.",
       "ZUNDREL_LOCK_TIMEOUT: seconds a repository waits for a lock another session holds before the "
       "statement gives up, on SQLite and PostgreSQL alike (default 60).",
       "PGPASSWORD, PGPASSFILE: the password of a PostgreSQL repository, or the file that holds it (default "
       "~/.pgpass), read by libpq: a password written in a URL on the command line shows in the process "
       "list, and zundrel warns of it."}};
  return texts;
}

// Builds the whole tree of commands. CLI11 keeps references to the fields of `options` and writes
// to them during Parse, so `options` must outlive this object's use and must not be moved. Several
// commands bind the same field, such as `file`, `url` or `model`; that works because one command
// is run per command line.
CommandLine::CommandLine(Options& options)
    : _app(std::make_unique<CLI::App>("Runs Zundrel journals headlessly, shows and checks model files, and moves "
                                      "products in and out of repositories.",
                                      "zundrel")) {
  CLI::App& app = *_app;
  // CLI11 answers this flag and the help flag by throwing from the parse; Parse turns that into
  // status 0 with no command to run.
  app.set_version_flag("--version", "zundrel " ZUNDREL_VERSION, "Show the version and exit");
  app.set_help_flag("-h,--help", "Show this help and exit; zundrel help COMMAND shows a command's");
  app.add_option("--locale", options.locale,
                 "Language of the module's texts: en, fr or keys (default: from LC_ALL, LC_MESSAGES or LANG, "
                 "else en)")
      ->check(CLI::IsMember({"en", "fr", "keys"}))
      ->type_name("NAME");
  // The check looks at each folder, but the option receives the undivided text, ':' included.
  app.add_option("--module-path", options.modulePath,
                 "Folders of module libraries (lib<Name>.so), separated by ':'; every module found is loaded, "
                 "with its catalogs and styles from beside its library; a name found in an earlier folder "
                 "hides the same name further on (default: ../lib/zundrel/modules beside the program)")
      ->check(CLI::Validator(ExistingFolders, ""))
      ->type_name("DIR[:DIR...]");
  app.add_option("--resources", options.resources,
                 "Folder holding catalogs/, styles/ and samples/ (default: ../share/zundrel beside the program)")
      ->check(CLI::Validator(
          [](std::string& folder) {
            // A single folder, taken whole: a ':' in it is part of the name here, unlike in
            // --module-path.
            std::error_code error;
            return std::filesystem::is_directory(folder, error) ? std::string() : "Directory does not exist: " + folder;
          },
          ""))
      ->type_name("DIR");
  app.add_flag("--quiet", options.quiet, "Print only failures, errors and the summary");
  // A transform, not a check: CLI11 puts the text the validator leaves in place of the one given,
  // whereas a check works on a copy and would leave `4GB` to be converted.
  app.add_option("--max-model-size", options.maxModelSize,
                 "Largest model file, or journal or model read from standard input, in bytes or with a unit "
                 "(4GB, 512MiB), from 0 (no limit) to 9223372036854775807 bytes (8 EiB) (default: 2GiB, some "
                 "ten million parameters)")
      ->transform(CLI::Validator(SizeInRange, ""))
      ->type_name("SIZE");
  app.add_option("--author", options.author,
                 "Author of the revisions committed to an SQLite repository, a label no one checks (default: the "
                 "user's login name, which is recorded beside it); a name that holds a control character (a line "
                 "break, a tab, an escape) is refused. Refused on PostgreSQL, where the author is the login that "
                 "connects")
      ->check(CLI::Validator(AcceptableAuthor, ""))
      ->type_name("NAME");
  // Subcommands inherit the footer of their parent when they are added, which is why each one made
  // below sets its own.
  app.footer("Exit status: " + Manual().exitStatus);

  // Makes a command under any parent with the settings they share. `which` is what Parse returns
  // for it; a group such as `table` passes nothing, because it cannot run by itself.
  auto commandOf = [this](CLI::App& parent, const char* name, const char* description, const std::string& footer,
                          std::optional<Command> which) {
    CLI::App* sub = parent.add_subcommand(name, description);
    // Set even when empty, since the command would otherwise repeat the program's exit statuses.
    sub->footer(footer);
    // Replaces the inherited help flag, whose text speaks of the program's help and of `zundrel
    // help COMMAND`.
    sub->set_help_flag("-h,--help", "Show this help and exit");
    // Lets the program's options follow the command's name, as in `zundrel replay x.zjl --quiet`:
    // what the command does not know is offered to its parent.
    sub->fallthrough();
    // Parse looks for the parsed command in this list, so a command left out of it could be parsed
    // but never returned.
    if (which) _commands.emplace_back(sub, *which);
    return sub;
  };
  // The short form for commands directly under the program. It refers to `commandOf`, a local of
  // this constructor, so it may be used only while the constructor runs, as AddLineCommands does.
  auto command = [&](const char* name, const char* description, const std::string& footer, Command which) {
    return commandOf(*_app, name, description, footer, which);
  };

  CLI::App* replay = command(
      "replay", "Run journals and print what each line caused",
      "Each journal runs in a fresh session. The output ends with the journals that failed and the line "
      "\"N passed, N failed\". A journal runs nothing when it holds no command, or when one of its save lines "
      "would write outside the journal's folder (symbolic links followed) or over the journal itself. '-' reads "
      "a journal from standard input, whose paths start from the working folder. Status 0 when every "
      "expectation held, 1 when one did not, 2 when a journal or its model cannot be run.",
      Command::Replay);
  // Takes one or more words, so a journal is any word after `replay` that is not an option or an
  // option's value.
  replay->add_option("journals", options.journals, "Journal files (.zjl); '-' for standard input")
      ->required()
      ->type_name("JOURNAL");
  replay->add_flag("--strict", options.strict,
                   "Fail a journal on a check failure (a style not applied, a command replaced by another "
                   "module's) that no 'expect checks' line after its command names");
  replay
      ->add_option("--junit", options.junit,
                   "Also write the outcome as JUnit XML to FILE: one test case per journal, with its failures "
                   "and its time")
      ->type_name("FILE");
  replay->add_flag("--write-anywhere", options.writeAnywhere,
                   "Let save lines write outside the journal's folder (never over the journal itself); a "
                   "journal received from someone else should be replayed without it. Without it the journal's "
                   "folder is opened once and every save and repository resolved beneath it, so that no link "
                   "made while the journal runs leads a write out");

  CLI::App* show =
      command("show", "Print a model, or one parameter's state, as JSON",
              "PATH names a parameter or a navigation instance; without it the whole model is printed.", Command::Show);
  // CLI11 fills positional arguments in the order they are added: the first word is the model, the
  // second the path. Swapping these two statements would change the command's syntax.
  show->add_option("model", options.model, kModelHelp)->required()->type_name("MODEL");
  show->add_option("path", options.path, "Path of a parameter, such as Bracket/Length")->type_name("PATH");

  CLI::App* check = command("check", "Validate model files and their formulas, each reported",
                            "Prints \"MODEL: ok\" for each model that loads with every formula up to date, and why "
                            "for each that does not load (status 2). A model whose formulas are stale (a stored "
                            "value that is not what its formula gives from the stored values of its inputs) or "
                            "marked (a formula that cannot be computed: its error key and message) lists each, "
                            "with the stored and computed values (status 1).",
                            Command::Check);
  check->add_option("models", options.models, kModelHelp)->required()->type_name("MODEL");

  CLI::App* monkey = command(
      "monkey", "Make random user events on the edit panel of every parameter, checking the session after each",
      "Opens the edit panel of each parameter of MODEL in turn and makes random events a person could make on "
      "its enabled, visible controls, then OK or Cancel, until the events are made. After every event it checks "
      "the session: no check failure, combos that agree with the lists behind them, no write before an accepted "
      "OK, a parameter that Cancel leaves as it was; at the end, no platform object left. A failure is printed "
      "with the seed and the shortest journal found that still fails (status 1).",
      Command::Monkey);
  // capture_default_str reads the field at this moment for the help text, so the defaults must be
  // in `options` before the CommandLine is made.
  monkey->add_option("--seed", options.monkey.seed, "Seed of the random events")->capture_default_str()->type_name("N");
  // PositiveNumber refuses 0 as well as negative counts, so a run has at least one event to make.
  monkey->add_option("--events", options.monkey.events, "Number of user events")
      ->check(CLI::PositiveNumber)
      ->capture_default_str()
      ->type_name("N");
  monkey->add_option("model", options.monkey.model, "Model file (default: the bracket sample)")->type_name("MODEL");

  CLI::App* import = command("import", "Put a model file in a repository as a new product (revision 1)",
                             "An SQLite file is made when missing. A repository is named sqlite:PATH or by a "
                             "PostgreSQL connection URI (postgresql://...).",
                             Command::Import);
  import->add_option("file", options.file, "Model file (.zmodel.json); '-' for standard input")
      ->required()
      ->type_name("MODEL");
  import->add_option("url", options.url, "Repository: sqlite:PATH (made when missing) or postgresql://...")
      ->required()
      ->type_name("URL");

  // `export` is a reserved word of C++, hence the longer variable name; the command itself is
  // still called export.
  CLI::App* exportCommand =
      command("export", "Write a product of a repository as a model file",
              "An import then an export gives back the file as this program writes model files. It never "
              "writes over the repository it reads (nor its -wal or -shm), and writes over another SQLite "
              "database only with --force.",
              Command::Export);
  exportCommand->add_option("url", options.url, "URL#ROOT of the product")->required()->type_name("URL#ROOT");
  exportCommand->add_option("file", options.file, "Model file written (atomically); '-' for standard output")
      ->required()
      ->type_name("FILE");
  // A flag of this command alone: it is not offered to table export, which binds the same `file`
  // field.
  exportCommand->add_flag("--force", options.force,
                          "Write over an SQLite database all the same (never over the repository read from)");

  CLI::App* history = command("history", "List the revisions that changed a parameter, field by field",
                              "Each revision with its time, author and command, and each field it changed from "
                              "old to new; a merge names the revision of the branch its change came from. Along "
                              "a branch it reaches back through the revision the branch starts from.",
                              Command::History);
  history->add_option("url", options.url, "Repository URL, or URL#ROOT (URL#ROOT@BRANCH a branch's history)")
      ->required()
      ->type_name("URL");
  history->add_option("path", options.path, "Path of the parameter, such as Bracket/Length")
      ->required()
      ->type_name("PATH");

  CLI::App* revert = command("revert", "Apply the inverse of a revision as a new revision",
                             "Status 1 when what the revision changed has changed again since (the message names "
                             "it, who and when).",
                             Command::Revert);
  revert->add_option("url", options.url, "Repository URL, or URL#ROOT (URL#ROOT@BRANCH reverts on a branch)")
      ->required()
      ->type_name("URL");
  // Checks run on the text before CLI11 converts it, so a wrong number gets the message of
  // RevisionInRange rather than a general conversion error.
  revert->add_option("revision", options.revision, "Number of the revision")
      ->required()
      ->check(CLI::Validator(RevisionInRange, ""))
      ->type_name("N");

  CLI::App* diff = command("diff", "Compare two products field by field",
                           "Lists the parameters added and removed, each changed field from old to new in its "
                           "display unit, the orders and the publications changed; PATH narrows it to that node "
                           "and what it holds. Status 0 when the products are equal, 1 when they differ, 2 when "
                           "one cannot be read or PATH names nothing in either.",
                           Command::Diff);
  // The first product shares the field `model` with the other commands, the second has
  // `otherModel`. The order matters to the result, since changes are listed from old to new.
  diff->add_option("a", options.model, kModelHelp)->required()->type_name("MODEL");
  diff->add_option("b", options.otherModel, kModelHelp)->required()->type_name("MODEL");
  diff->add_option("path", options.path, "Compare only this path and what it holds, such as Bracket/Arm.1")
      ->type_name("PATH");
  diff->add_flag("--json", options.json, "Print the difference as JSON, for tools");

  // The description, the footer and the options of serve come from the web part, which fills
  // `options.serve`; only the command itself and its place in the list are decided here.
  web::AddServeOptions(*command("serve", web::kServeDescription, web::kServeFooter, Command::Serve), options.serve);
  // Called at this point because the help lists commands in the order they are added: these come
  // between serve and table.
  AddLineCommands(options, command);

  // A group: it has no Command of its own, and the work is done by the two commands added under
  // it.
  CLI::App* table = commandOf(
      app, "table", "Export a product's parameters to a CSV file, or import their changes from one",
      "The CSV file is the one Zundrel Studio exports and imports (docs/parameter-exchange.md): UTF-8, numbers in "
      "C notation, texts that a spreadsheet would run as a formula guarded with an apostrophe.",
      std::nullopt);
  // Makes a bare `zundrel table` an error of the parse instead of a command line that names
  // nothing to run.
  table->require_subcommand(1);
  // Tells Parse that the word after `table` must be a command too. A new group has to be added
  // here, or a misspelt subcommand gets CLI11's general message.
  _groups.push_back(table);
  // The same name as the top-level export does not clash: names are looked up within one parent,
  // and the two return different Commands.
  CLI::App* tableExport = commandOf(
      *table, "export", "Write the parameters of a product as a CSV file",
      "Every parameter of the product, object by object from the root down, an aggregation's after its object's, "
      "one record each after a header line. The file is written atomically, as model files are.",
      Command::TableExport);
  tableExport->add_option("model", options.model, kModelHelp)->required()->type_name("MODEL");
  tableExport->add_option("file", options.file, "CSV file written; '-' for standard output")
      ->required()
      ->type_name("FILE.csv");
  // The delimiter splits the text before the check runs, so KnownColumn sees one name at a time:
  // `path,foo` is checked as `path`, then as `foo`.
  tableExport
      ->add_option("--columns", options.columns,
                   "Columns written, in this order, separated by commas (default: all of them: " + ColumnNames() +
                       "); an import needs path")
      ->delimiter(',')
      ->check(CLI::Validator(KnownColumn, ""))
      ->type_name("COLUMN[,COLUMN...]");
  CLI::App* tableImport = commandOf(
      *table, "import", "Change the parameters of a product from a CSV file, through the module",
      "Each value, title and description of the file that differs from the product is a change, tried through "
      "the module's edit panel as a person would make it, and listed with its line, the parameter, the old and "
      "the new text, and whether the module takes it or why not. When it takes every change, they are written as "
      "one save of the model file, or one revision of the repository; when it refuses one, nothing is written. "
      "Status 0 when everything was written (or nothing was to change), 1 when a change is refused, 2 when the "
      "file or the product cannot be read or written.",
      Command::TableImport);
  // The file comes first here and the model second, the reverse of table export: both commands put
  // the source before the target.
  tableImport->add_option("file", options.file, "CSV file read; '-' for standard input")
      ->required()
      ->type_name("FILE.csv");
  tableImport
      ->add_option("model", options.model, "Model file (.zmodel.json), saved in place, or URL#ROOT of a repository")
      ->required()
      ->type_name("MODEL");
  tableImport->add_flag("--dry-run", options.dryRun,
                        "Print the changes and what the module says of each; write nothing");

  // Not made by commandOf and not in `_commands`: Parse recognises it through `_help` and answers
  // it itself, so no caller ever receives a Command for it.
  _help = app.add_subcommand("help", "Show the help of a command, or of the program");
  // Collects the words one by one: `zundrel help table import` gives `table` and `import`, which
  // WriteHelp follows down the tree.
  _help->add_option("command", _helpTopic, "The command, such as replay or table import")->type_name("COMMAND");
  _help->set_help_flag("-h,--help", "Show this help and exit");
  _help->footer(""); // a subcommand starts with its parent's
  _help->fallthrough();

  // Both a minimum and a maximum. Without a command the parse fails; once one is found, a later
  // word that is also a command's name is read as an argument, as `check` in `zundrel help check`.
  app.require_subcommand(1);
}

// Deleting the CLI::App needs its complete type, which is known here. The pointers in `_commands`,
// `_groups` and `_help` belong to the tree under `_app` and are not deleted separately.
CommandLine::~CommandLine() = default;

// Adds the commands on repositories and their branches and versions. `command` comes from the
// constructor, so each one is recorded in `_commands` and gets the same help and fallthrough
// settings as the rest.
void CommandLine::AddLineCommands(Options& options, const CommandMaker& command) {
  CLI::App* init = command(
      "init", "Make an empty repository; on PostgreSQL with the roles and rights the server keeps",
      "An SQLite file is made, or must hold nothing. On PostgreSQL run it as the database's owner: it makes the "
      "roles zundrel_reader, zundrel_editor and zundrel_releaser where the cluster lacks them, grants each its "
      "rights and makes history append-only (GRANT zundrel_editor TO a login then lets that person edit). A "
      "database that holds anything is refused and left unchanged.",
      Command::Init);
  // The same `url` field as in import and the commands below. What form it must have, with or
  // without #ROOT, is not checked during the parse; the help text alone states it.
  init->add_option("url", options.url, "Repository: sqlite:PATH (made when missing) or postgresql://...")
      ->required()
      ->type_name("URL");

  // Distinct from the flag --version, which shows the program's version and runs nothing.
  CLI::App* version = command(
      "version", "Name the head of a product as a version, which never changes",
      "URL#ROOT names the main line's head, URL#ROOT@BRANCH a branch's, URL#ROOT@N revision N. The version is in "
      "work until zundrel release or zundrel obsolete moves it; URL#ROOT@NAME opens it read-only everywhere.",
      Command::Version);
  version->add_option("url", options.url, "URL#ROOT, URL#ROOT@BRANCH or URL#ROOT@N")->required()->type_name("URL#ROOT");
  // The name is checked during the parse, so an unusable one is refused before a repository is
  // opened. branch fills the same field under the same check.
  version->add_option("name", options.name, "Name of the version: something besides digits, no '@'")
      ->required()
      ->check(CLI::Validator(AcceptableName, ""))
      ->type_name("NAME");
  version->add_option("--message", options.message, "What the version is for")->type_name("TEXT");

  CLI::App* branch = command(
      "branch", "Start a branch from a head, a version or a revision",
      "The branch starts with the state that URL#ROOT[@FROM] names (the main line's head without @FROM) and is "
      "edited as the main line is: URL#ROOT@NEW in journals, the studio and every command, with its own revisions, "
      "conflicts, history and reverts.",
      Command::Branch);
  branch->add_option("url", options.url, "URL#ROOT, or URL#ROOT@FROM: a branch, a version or a revision N")
      ->required()
      ->type_name("URL#ROOT");
  branch->add_option("name", options.name, "Name of the new branch: something besides digits, no '@'")
      ->required()
      ->check(CLI::Validator(AcceptableName, ""))
      ->type_name("NEW");

  CLI::App* branches = command("branches", "List a product's branches and versions",
                               "Each with who made it and when, where a branch starts, and each version's revision "
                               "and state with who moved it and when.",
                               Command::Branches);
  branches->add_option("url", options.url, "URL#ROOT of the product")->required()->type_name("URL#ROOT");

  CLI::App* release = command("release", "Release a version: from then on it can never be changed or deleted",
                              "The change of state is recorded with who and when. On PostgreSQL only a member of "
                              "zundrel_releaser may; the server refuses anyone else.",
                              Command::Release);
  release->add_option("url", options.url, "URL#ROOT@NAME of the version")->required()->type_name("URL#ROOT");

  CLI::App* obsolete = command("obsolete", "Mark a version obsolete, in work or released",
                               "The change of state is recorded with who and when; an obsolete version still opens "
                               "read-only. On PostgreSQL only a member of zundrel_releaser may.",
                               Command::Obsolete);
  obsolete->add_option("url", options.url, "URL#ROOT@NAME of the version")->required()->type_name("URL#ROOT");

  CLI::App* merge = command(
      "merge", "Merge a branch into the main line or another branch, field by field",
      "Three-way against the newest revision both come from: a field changed on one side is taken, changed on "
      "both to the same value is no conflict, changed differently is a conflict, listed with the ancestor's, our "
      "and their values and who changed each side when. An order or a publication list is one field. With a "
      "conflict left nothing is written (status 1); --take decides them. A merge is one revision of the target "
      "with both parents.",
      Command::Merge);
  merge->add_option("url", options.url, "URL#ROOT@SOURCE: the branch (or version, or revision) merged")
      ->required()
      ->type_name("URL#ROOT");
  // Only the form of the name is checked here; whether such a branch exists cannot be known during
  // the parse.
  merge->add_option("--into", options.into, "The branch merged into (default: the main line)")
      ->check(CLI::Validator(AcceptableName, ""))
      ->type_name("TARGET");
  // One or two words each time it is given: `--take ours` decides everything, `--take theirs
  // Bracket/Length` what lies at or under that path. The words are stored without a check here, so
  // SIDE is not limited to its two values by the parse.
  merge
      ->add_option("--take", options.takes,
                   "Decide conflicts for SIDE, ours (the target's) or theirs (the source's): every conflict, "
                   "those at or under PATH, or one field PATH:FIELD (:FIELD for the settings); the narrowest "
                   "that fits decides. Repeatable")
      ->expected(1, 2)
      ->type_name("SIDE [PATH[:FIELD]]");
  merge->add_flag("--json", options.json, "Print the outcome as JSON, for tools");
}

// Walks down from the program one word at a time: `table`, `import` goes from the program to
// table, then to its import. No words at all give the program itself.
const CLI::App* CommandLine::CommandNamed(const std::vector<std::string>& words) const {
  const CLI::App* command = _app.get();
  for (const std::string& word : words) {
    command = SubcommandNamed(*command, word);
    // Stops at the first unknown word, since the next lookup needs a parent. `replay extra`
    // therefore gives null, as replay has no subcommands.
    if (!command) return nullptr;
  }
  return command;
}

// Returns false and writes nothing when the words name no command, which leaves the message to the
// caller.
bool CommandLine::WriteHelp(const std::vector<std::string>& words, std::ostream& out) const {
  if (words.empty()) {
    // The formatter is called directly because App::help passes on to a subcommand that was
    // parsed: after `zundrel help` it would print the help of `help` instead of the program's.
    out << _app->get_formatter()->make_help(_app.get(), "zundrel", CLI::AppFormatMode::Normal);
    return true;
  }
  const CLI::App* sub = CommandNamed(words);
  if (!sub) return false;
  std::string prefix = "zundrel";
  // The last word is left out because sub->help adds the command's own name to the prefix: for
  // `table import` the prefix is `zundrel table` and the usage line reads `zundrel table import`.
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    prefix += " " + words[i];
  out << sub->help(prefix);
  return true;
}

// Gives the command to run, with the Options filled in. Nothing returned means there is nothing
// left to do but exit with `status`: 0 after help or version, kCannotRun after an error. The words
// in command position are looked at first, then CLI11 parses, then the help command is answered.
std::optional<Command> CommandLine::Parse(int argc, const char* const* argv, std::ostream& out, std::ostream& errors,
                                          int& status) {
  status = 0;
  // A word in a command's place that names none is said so, with where to look, rather than as a
  // stray argument.
  if (const std::optional<PlacedWord> first = NextCommandWord(*_app, nullptr, 0, argc, argv)) {
    // Reached only when there is a word in the command's place. An empty command line, or one of
    // options alone such as `--help`, goes straight to the parse.
    const CLI::App* command = SubcommandNamed(*_app, first->word);
    if (!command) {
      errors << "zundrel: '" << first->word << "' is not a command; see zundrel --help\n";
      status = kCannotRun;
      return std::nullopt;
    }
    // Only a group needs its second word looked at; for another command that word is an argument,
    // such as the journal in `replay x.zjl`.
    const bool isGroup = std::find(_groups.begin(), _groups.end(), command) != _groups.end();
    const std::optional<PlacedWord> second =
        isGroup ? NextCommandWord(*_app, command, first->at, argc, argv) : std::nullopt;
    // A missing second word is let through: `table --help` must still show its help, and a bare
    // `table` is refused by the parse. In `zundrel table imprt f.csv` the word `imprt` is caught
    // here and the message points to `zundrel help table`.
    if (second && !SubcommandNamed(*command, second->word)) {
      errors << "zundrel " << first->word << ": '" << second->word << "' is not a command; see zundrel help "
             << first->word << "\n";
      status = kCannotRun;
      return std::nullopt;
    }
  }
  try {
    // This call fills the Options. CLI11 throws for errors and equally for a help or version flag,
    // so both end in the handler below.
    _app->parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // exit writes the help or version to `out`, or the error to `errors`, and returns 0 only for
    // the former. CLI11 has a different code for each kind of error; they are reduced to
    // kCannotRun to match the exit statuses the manual promises.
    const int code = _app->exit(error, out, errors);
    status = code == 0 ? 0 : kCannotRun;
    return std::nullopt;
  }
  // A CLI::App converts to true when it was met in the parse. This comes before the search of
  // `_commands`, where help is not listed.
  if (*_help) {
    // `status` is still 0 from the start of the function, so a help text that was found ends the
    // program with success.
    if (WriteHelp(_helpTopic, out)) return std::nullopt;
    // The words are joined again for the message, so that `help table foo` names `table foo` as a
    // whole.
    std::string topic;
    for (const std::string& word : _helpTopic)
      topic += (topic.empty() ? "" : " ") + word;
    errors << "zundrel: '" << topic << "' is not a command; see zundrel --help\n";
    status = kCannotRun;
    return std::nullopt;
  }
  // For `zundrel table export` both table and its export were parsed, but only the export is in
  // the list, so the order of the entries does not matter.
  for (const auto& [sub, which] : _commands)
    if (*sub) return which;
  // A parse that succeeds has met help or a recorded command, since the program and the group each
  // require one. This keeps the result an error, not a success, should a command be added without
  // being recorded.
  status = kCannotRun;
  return std::nullopt;
}

} // namespace zundrel
