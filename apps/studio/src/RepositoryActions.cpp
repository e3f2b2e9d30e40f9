// The window's work with repositories.
#include "RepositoryActions.h"

#include "FileWork.h"
#include "HistoryDock.h"
#include "RepositoryDialog.h"
#include "RepositoryWatch.h"
#include "StudioController.h"

#include "Platform/ProductTree.h"
#include "Platform/Repository.h"

#include <QAction>
#include <QMainWindow>

namespace studio {

// Builds the action, the dock and the watch, and wires their signals. `parts` is moved from in the
// initialiser, so the body reads `_parts`. The action has no text until Retranslate runs.
RepositoryActions::RepositoryActions(Parts parts, QObject* parent) : QObject(parent), _parts(std::move(parts)) {
  QMainWindow& window = _parts.window;
  _open = new QAction(&window);
  _open->setObjectName("actionOpenRepository");
  connect(_open, &QAction::triggered, this, &RepositoryActions::ChooseAndOpen);
  _history = new HistoryDock(&window);
  window.addDockWidget(Qt::RightDockWidgetArea, _history);
  connect(_history, &HistoryDock::revertRequested, this, &RepositoryActions::Revert);
  _watch = new RepositoryWatch(this);
  connect(_watch, &RepositoryWatch::committed, &_parts.controller, &StudioController::RefreshFromRepository);
}

// False means the user kept unsaved changes or the load did not complete; the controller has then
// been handed nothing.
bool RepositoryActions::Open(const QString& product) {
  if (!_parts.mayDiscardChanges()) return false;
  std::unique_ptr<FileWork> work = FileWork::LoadFromRepository(product.toStdString());
  // The progress and cancel messages show this masked form, while the load uses the full text.
  const QString shown = QString::fromStdString(qor::MaskPassword(product.toStdString()));
  if (!_parts.runFileWork(*work, tr("Opening %1...").arg(shown),
                          tr("Opening %1 cancelled; the product shown is unchanged.").arg(shown),
                          tr("Cannot open the product")))
    return false;
  // Remembered only after a successful load, for the next dialog: "repo#item" leaves "repo", and
  // text without '#' is kept whole, since left(-1) returns everything.
  _lastRepository = product.left(product.indexOf(QLatin1Char('#')));
  std::unique_ptr<qor::Product> opened = work->TakeProduct();
  _parts.controller.AdoptFromRepository(std::move(opened), work->TakeHold());
  return true;
}

void RepositoryActions::ChooseAndOpen() {
  RepositoryDialog dialog(_lastRepository, &_parts.window);
  if (!_lastRepository.isEmpty()) dialog.ListProducts();
  if (dialog.exec() != QDialog::Accepted || dialog.Product().isEmpty()) return;
  Open(dialog.Product());
}

void RepositoryActions::Update(bool free) {
  _open->setEnabled(free);
  const StudioSession& session = _parts.controller.Session();
  qor::RepositoryProduct* repository = session.Repository();
  const std::vector<std::string>& selection = session.GetSelection();
  // An object selected in the tree has no history of its own: its parameters have.
  QORBaseUnknown* first = session.SelectedNode(0);
  // A null first node gives an empty subject, so front() is not reached with nothing selected.
  const std::string subject = !first || qor::tree::IsObject(first) ? std::string() : selection.front();
  // The dock asks the repository again only when the parameter or the revision shown changed.
  const std::string shown =
      repository ? repository->Shown() + "@" + std::to_string(repository->Revision()) + "/" + subject : subject;
  // The key joins repository, revision and subject, as in "repo@7/id", so a new revision alone
  // refreshes the dock. An empty remembered key never stops the refresh, which lets a reset take
  // effect even when the new key is empty too.
  if (shown == _historyShown && !_historyShown.empty()) return;
  _historyShown = shown;
  _history->ShowHistory(repository, subject);
}

// Clearing the key makes the next Update fill the dock; this method does not fill it itself.
void RepositoryActions::ProductReplaced() {
  _watch->Watch(_parts.controller.Session().Repository());
  _historyShown.clear();
  // Only a repository keeps revisions: the dock stays out of the way of a model file.
  _history->setVisible(_parts.controller.Session().Repository() != nullptr);
}

// Refills the dock at once, passing the action's present state so that it stays enabled or
// disabled as it was.
void RepositoryActions::Revert(qint64 revision) {
  _parts.controller.Revert(revision);
  _historyShown.clear();
  Update(_open->isEnabled());
}

void RepositoryActions::Retranslate() {
  _open->setText(tr("Open from &Repository..."));
  _history->Retranslate();
}

} // namespace studio
