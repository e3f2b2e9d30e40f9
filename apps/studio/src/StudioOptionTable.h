// The studio's command line as plain data: its options and its argument with every text about
// them, which --help (through StudioCommandLine) and the manual page (made at build time) both
// show. No Qt here, so that the manual's maker reads it too.
#pragma once

namespace studio {

struct StudioOptionText {
  const char* name;
  /// The value's name; empty for a flag.
  const char* valueName;
  const char* description;
};

inline constexpr const char* kStudioDescription = "Edits, publishes and reorders the parameters of a product.";

inline constexpr StudioOptionText kStudioOptions[] = {
    {"resources", "DIR", "Folder of catalogs, styles and samples (default: ../share/zundrel beside the program)."},
    {"module-path", "DIR[:DIR...]",
     "Folders of module libraries, separated by ':' (default: ../lib/zundrel/modules beside the program)."},
    {"locale", "NAME",
     "Language of the window and the panels: en or fr (default: from LC_ALL, LC_MESSAGES or LANG, else en)."},
    {"author", "NAME",
     "Author of the revisions committed to an SQLite repository, a label no one checks (default: the user "
     "name); on PostgreSQL the author is the login, and another name is refused."},
    {"replay", "JOURNAL",
     "Replays the journal in the window, writes its transcript as `zundrel replay` does and exits with its status; "
     "warnings and message boxes are recorded and closed, so that nothing waits for a person. Given again, the "
     "journals are replayed in turn and the worst status is the program's."},
    {"step", "", "With --replay: shows the line to come and runs it on Next Step (F10)."},
};

inline constexpr StudioOptionText kStudioArgument = {
    "file", "FILE",
    "The model file to open (.zmodel.json), or URL#ROOT of a product in a repository (sqlite:team.db#Bracket, "
    "postgresql://...#Bracket); the bundled sample product when none is given."};

/// The options Qt's parser adds itself, with its own texts: answered without a display.
inline constexpr StudioOptionText kStudioInformationOptions[] = {
    {"help", "", "Displays help on commandline options."},
    {"help-all", "", "Displays help including Qt specific options."},
    {"version", "", "Displays version information."},
};

} // namespace studio
