// Builds Qt's parser from the studio's option table.
#include "StudioCommandLine.h"

#include "StudioOptionTable.h"

#include <cstring>
#include <iterator>

namespace studio {

// Fills Qt's parser from the option table, in the table's order. The accessors in the header index
// that same list, so moving a row changes which option each of them returns, even while the count
// still passes the assertion.
StudioCommandLine::StudioCommandLine() {
  static_assert(std::size(kStudioOptions) == 6, "the accessors name the options by their place in the table");
  _parser.setApplicationDescription(QString::fromUtf8(kStudioDescription));
  _parser.addHelpOption();
  _parser.addVersionOption();
  for (const StudioOptionText& option : kStudioOptions)
    _options.append(QCommandLineOption(QString::fromUtf8(option.name), QString::fromUtf8(option.description),
                                       QString::fromUtf8(option.valueName)));
  _parser.addOptions(_options);
  _parser.addPositionalArgument(QString::fromUtf8(kStudioArgument.name), QString::fromUtf8(kStudioArgument.description),
                                QStringLiteral("[%1]").arg(QString::fromUtf8(kStudioArgument.valueName)));
}

// Needs no parser, so it can run before any application exists. Words after "--" are positional:
// `-- --help` gives false.
bool StudioCommandLine::AsksOnlyForInformation(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) return false;
    for (const char* asking : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
      if (std::strcmp(argv[i], asking) == 0) return true;
  }
  return false;
}

} // namespace studio
