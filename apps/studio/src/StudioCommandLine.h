// The studio's command line for Qt's parser, made from the option table (StudioOptionTable.h).
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace studio {

class StudioCommandLine {
public:
  StudioCommandLine();

  QCommandLineParser& Parser() { return _parser; }
  const QCommandLineOption& Resources() const { return _options[0]; }
  const QCommandLineOption& ModulePath() const { return _options[1]; }
  const QCommandLineOption& Locale() const { return _options[2]; }
  const QCommandLineOption& Author() const { return _options[3]; }
  const QCommandLineOption& Replay() const { return _options[4]; }
  const QCommandLineOption& Step() const { return _options[5]; }

  /// True when the arguments ask for --help or --version (also -h, -?, --help-all, -v), which are
  /// answered without a display and so without the window's application.
  static bool AsksOnlyForInformation(int argc, const char* const* argv);

private:
  QCommandLineParser _parser;
  QList<QCommandLineOption> _options;
};

} // namespace studio
