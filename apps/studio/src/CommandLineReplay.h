// zundrel-studio --replay JOURNAL: journals replayed in the window one after the other, written as
// `zundrel replay` writes them; the program then exits with the worst of their statuses. Nothing
// waits for a person: warnings and message boxes are recorded and closed, as the runner does.
#pragma once

#include "Journal/Transcript.h"

#include <QObject>
#include <QStringList>

#include <string>
#include <vector>

namespace studio {

class MainWindow;

class CommandLineReplay : public QObject {
  Q_OBJECT

public:
  /// `interval` as JournalReplay::Start takes it. The window is borrowed; it outlives the replay.
  CommandLineReplay(MainWindow& window, QStringList journals, int interval, QObject* parent = nullptr);

  /// Starts the first journal once the application's event loop runs; the application exits
  /// when the last has ended.
  void Start();

private:
  void StartNext();
  void Ended(const QString& journal, int status);

  MainWindow& _window;
  const QStringList _journals;
  const int _interval;
  zundrel::Transcript _transcript;
  int _next = 0;
  int _passed = 0;
  /// Each with its outcome, as the runner lists them.
  std::vector<std::string> _failedJournals;
  int _status = 0;
};

} // namespace studio
