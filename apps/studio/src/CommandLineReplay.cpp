// Journals replayed in the window from the command line.
#include "CommandLineReplay.h"

#include "JournalReplay.h"
#include "MainWindow.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <iostream>

namespace studio {

CommandLineReplay::CommandLineReplay(MainWindow& window, QStringList journals, int interval, QObject* parent)
    : QObject(parent), _window(window), _journals(std::move(journals)), _interval(interval),
      _transcript(std::cout, std::cerr, false) {}

void CommandLineReplay::Start() {
  connect(&_window.Replay(), &JournalReplay::finished, this, [this](int status) {
    Ended(_journals[_next - 1], status);
    // The next starts once the replay that ended has let go of the window.
    QTimer::singleShot(0, this, &CommandLineReplay::StartNext);
  });
  // Exiting works only once the loop runs.
  QTimer::singleShot(0, this, &CommandLineReplay::StartNext);
}

void CommandLineReplay::StartNext() {
  // As `zundrel replay` writes several journals: a heading and an outcome each, then the counts.
  while (_next < _journals.size()) {
    const QString journal = _journals[_next++];
    if (_journals.size() > 1) _transcript.Note("== " + journal.toStdString());
    if (_window.Replay().Start(journal, _interval, &_transcript)) return;
    // Not read, or refused: why is written as an error.
    Ended(journal, 2);
  }
  if (_journals.size() > 1) _transcript.FailedJournals(_failedJournals);
  _transcript.Summary(_passed, static_cast<int>(_failedJournals.size()));
  QCoreApplication::exit(_status);
}

void CommandLineReplay::Ended(const QString& journal, int status) {
  _status = std::max(_status, status);
  const char* outcome = status == 0 ? "passed" : status == 1 ? "failed" : "not run";
  if (_journals.size() > 1) _transcript.Note(journal.toStdString() + ": " + outcome);
  if (status == 0) {
    ++_passed;
    return;
  }
  _failedJournals.push_back(journal.toStdString() + " (" + outcome + ")");
}

} // namespace studio
