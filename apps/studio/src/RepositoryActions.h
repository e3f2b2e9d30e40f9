// The window's work with repositories: File > Open from Repository, the History dock of the
// selected parameter with its revert, and the watch that brings in what other sessions commit.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QAction;
class QMainWindow;

namespace studio {

class FileWork;
class HistoryDock;
class RepositoryWatch;
class StudioController;

class RepositoryActions : public QObject {
  Q_OBJECT

public:
  struct Parts {
    StudioController& controller;
    /// The window: the dock goes in it, the dialogs open over it.
    QMainWindow& window;
    /// Asks about unsaved changes first; false when the user keeps them.
    std::function<bool()> mayDiscardChanges;
    /// Waits for `work` while the window goes on, as the window's own files are read (label,
    /// status when cancelled, title of a failure); true when it succeeded.
    std::function<bool(FileWork& work, const QString& label, const QString& cancelled, const QString& failureTitle)>
        runFileWork;
  };
  /// Everything borrowed; it outlives the actions.
  explicit RepositoryActions(Parts parts, QObject* parent = nullptr);

  /// Opens the product `URL#ROOT` of a repository, asking first about unsaved changes, off the
  /// window's thread like a file; a refusal is reported with its reason (password masked).
  bool Open(const QString& product);

  QAction* OpenAction() const { return _open; }
  HistoryDock& History() const { return *_history; }

  /// `free`: nothing runs, so that a product may open. Shows the history of the first selected
  /// parameter when it or the revision changed.
  void Update(bool free);
  /// A new product is shown: its repository is watched, and the dock shows only for a repository.
  void ProductReplaced();
  void Retranslate();

private:
  void ChooseAndOpen();
  void Revert(qint64 revision);

  Parts _parts;
  QAction* _open = nullptr;
  HistoryDock* _history = nullptr;
  RepositoryWatch* _watch = nullptr;
  /// What the dock shows: the repository, its revision and the parameter.
  std::string _historyShown;
  QString _lastRepository;
};

} // namespace studio
