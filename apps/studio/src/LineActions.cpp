// Compare With... and Merge...: the states read, the dialogs shown, the merge committed and brought
// into the window.
#include "LineActions.h"

#include "CompareDialog.h"
#include "MergeDialog.h"
#include "MessagePresenter.h"
#include "StudioController.h"

#include "Platform/ProductModel.h"
#include "Platform/Repository.h"

#include <QAction>
#include <QInputDialog>
#include <QMainWindow>

#include <optional>

namespace studio {

namespace {

// Compares the product shown with another state, or merges a branch or version into the line
// shown. A comparison reads the other state from a model file or a repository and shows both in a
// dialog. A merge is tried first without any choices; if it meets conflicts, a dialog collects the
// choices and Merge runs again with them, until it commits, is refused or the user gives up. Both
// dialogs are opened without blocking, so the methods return while they are still on screen.
QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

/// The state of a model file or of what `URL#ROOT[@NAME|@N]` names, read from the repository's rows.
std::optional<qor::ProductState> ReadState(const std::string& other, std::string& error) {
  if (!qor::IsRepositoryUrl(other)) {
    std::unique_ptr<qor::Product> product = qor::Product::Load(other, error);
    return product ? std::optional<qor::ProductState>(qor::StateOf(*product)) : std::nullopt;
  }
  // Each step runs only if the one before gave a result: a bad address opens no repository, and
  // without a repository nothing is read. The result is then nullopt.
  std::optional<qor::ProductAddress> address = qor::ParseProductUrl(other, ".", error);
  std::shared_ptr<qor::Repository> repository =
      address ? qor::Repository::Open(address->repository, qor::Repository::OpenMode::Existing, error) : nullptr;
  return repository ? repository->ReadState(*address, error) : std::nullopt;
}

} // namespace

LineActions::LineActions(Parts parts, QObject* parent) : QObject(parent), _parts(std::move(parts)) {
  _compare = new QAction(&_parts.window);
  _compare->setObjectName("actionCompareWith");
  connect(_compare, &QAction::triggered, this, &LineActions::ChooseAndCompare);
  _merge = new QAction(&_parts.window);
  _merge->setObjectName("actionMerge");
  connect(_merge, &QAction::triggered, this, &LineActions::ChooseAndMerge);
  Retranslate();
}

void LineActions::Retranslate() {
  _compare->setText(tr("Co&mpare With..."));
  _compare->setToolTip(tr("Shows the product beside a model file, or a head, a branch, a version or a revision of a "
                          "repository, the fields that differ marked"));
  _merge->setText(tr("Mer&ge..."));
  _merge->setToolTip(tr("Merges a branch or a version of the product into the line shown, field by field"));
}

void LineActions::Update(bool free) {
  const StudioSession& session = _parts.controller.Session();
  const qor::RepositoryProduct* repository = session.Repository();
  _compare->setEnabled(free && session.HasProduct());
  // A merge commits to the repository, so it needs one that can be written; comparing only reads
  // and needs no more than a product.
  _merge->setEnabled(free && repository && !repository->ReadOnly());
}

QStringList LineActions::OtherPoints() const {
  QStringList points;
  qor::RepositoryProduct* repository = _parts.controller.Session().Repository();
  if (!repository) return points;
  std::string error;
  const std::string& root = repository->Address().root;
  for (const qor::LineInfo& line : repository->Store().Lines(root, error))
    if (line.name != repository->Point().line) points << ToQt(line.name);
  for (const qor::VersionInfo& version : repository->Store().Versions(root, error))
    points << ToQt(version.name);
  return points;
}

void LineActions::ChooseAndCompare() {
  // The product's other branches and versions are offered; a model file or any address is typed.
  QStringList offered;
  if (const qor::RepositoryProduct* repository = _parts.controller.Session().Repository()) {
    // A copy of the shown address, so that each offer keeps its repository and root and only the
    // point changes.
    qor::ProductAddress address = repository->Address();
    for (const QString& name : OtherPoints()) {
      address.name = name.toStdString();
      // Clears a revision number copied from the shown address, so that the offer is made by name
      // alone.
      address.revision = 0;
      offered << ToQt(qor::ShownAddress(address));
    }
  }
  bool chosen = false;
  const QString other =
      QInputDialog::getItem(&_parts.window, tr("Compare With"),
                            tr("A model file, or URL#ROOT, URL#ROOT@NAME or URL#ROOT@N:"), offered, 0, true, &chosen);
  if (chosen && !other.trimmed().isEmpty()) CompareWith(other.trimmed());
}

bool LineActions::CompareWith(const QString& other) {
  const StudioSession& session = _parts.controller.Session();
  if (!session.HasProduct()) return false;
  std::string error;
  const std::optional<qor::ProductState> state = ReadState(other.toStdString(), error);
  // Nothing has been replaced yet, so after a failed read an earlier comparison stays as it was.
  if (!state) {
    _parts.presenter.ShowMessage(&_parts.window, MessageIcon::Error, tr("Cannot compare"), ToQt(error));
    return false;
  }
  const qor::RepositoryProduct* repository = session.Repository();
  const QString shown = repository ? ToQt(repository->Shown()) : ToQt(session.GetFile().string());
  // Only one comparison is kept; deleting a null pointer does nothing the first time.
  delete _comparison;
  _comparison = new CompareDialog(qor::StateOf(*session.GetProduct()), *state, shown,
                                  ToQt(qor::MaskPassword(other.toStdString())), &_parts.window);
  _comparison->show();
  return true;
}

CompareDialog* LineActions::ShownComparison() const {
  return _comparison;
}

void LineActions::ChooseAndMerge() {
  bool chosen = false;
  const QString source =
      QInputDialog::getItem(&_parts.window, tr("Merge"), tr("The branch or version merged into the line shown:"),
                            OtherPoints(), 0, false, &chosen);
  if (chosen) MergeFrom(source);
}

void LineActions::MergeFrom(const QString& source) {
  // Without resolutions, Merge opens the dialog if there are conflicts to settle.
  Merge(source, {});
}

// Returns false only when it has opened the dialog and the merge waits for the user's choices.
// True means that nothing is left to answer, which covers a commit, a refusal and the case where
// no merge can be made at all.
bool LineActions::Merge(const QString& source, const std::vector<qor::MergeResolution>& resolutions) {
  qor::RepositoryProduct* repository = _parts.controller.Session().Repository();
  // Tested here as well as in Update, because Merge also runs when the dialog is accepted, and the
  // session may have changed since the action was enabled.
  if (!repository || repository->ReadOnly() || _parts.controller.Session().IsCommandRunning()) return true;
  qor::ProductAddress from = repository->Address();
  from.name = source.toStdString();
  from.revision = 0;
  const std::string author = _parts.controller.Session().GetAuthor();
  const qor::LineMergeOutcome outcome = repository->Store().Merge(from, repository->Point().line, resolutions, author);
  if (outcome.commit.Committed()) {
    // The commit went to the repository, not to the product in the window, which has to be brought
    // up to date from there.
    _parts.controller.RefreshFromRepository();
    // Revision 0 stands for a merge that had nothing to write; any other number is the new
    // revision.
    _parts.controller.Report(outcome.commit.revision == 0
                                 ? tr("Nothing to merge: the line has every change of %1.").arg(source)
                                 : tr("Merged %1 as revision %2.").arg(source).arg(outcome.commit.revision));
    return true;
  }
  // With two conflicts and no resolutions this is skipped and the dialog opens straight away. If
  // choices were made and a conflict is left, the message comes first and then a new dialog with
  // what remains. Without conflicts there is nothing to choose, so the message ends it.
  if (outcome.merge.conflicts.empty() || !resolutions.empty()) {
    // Refused for another reason, or conflicts left by the choices made (a side that would leave a
    // reference dangling): said, and nothing was written.
    _parts.presenter.ShowMessage(&_parts.window, MessageIcon::Error, tr("Not merged"), ToQt(outcome.commit.message));
    if (outcome.merge.conflicts.empty()) return true;
  }
  delete _mergeDialog;
  _mergeDialog =
      new MergeDialog(outcome.merge.conflicts, ToQt(qor::DescribePoint(repository->Point())), source, &_parts.window);
  connect(_mergeDialog, &QDialog::accepted, this, [this, source] {
    // Taken out of the dialog before it is let go, as Merge needs the choices afterwards.
    const std::vector<qor::MergeResolution> chosen = _mergeDialog->Resolutions();
    // The dialog is still emitting accepted, so it may only be deleted once control is back in the
    // event loop.
    _mergeDialog->deleteLater();
    // Must be null before Merge is called: Merge deletes whatever _mergeDialog points to, which
    // would destroy the dialog in the middle of its own signal.
    _mergeDialog = nullptr;
    Merge(source, chosen);
  });
  connect(_mergeDialog, &QDialog::rejected, this, [this] {
    _mergeDialog->deleteLater();
    _mergeDialog = nullptr;
  });
  // open returns at once and blocks only the parent window; the answer arrives through the two
  // connections above, which therefore have to be made first.
  _mergeDialog->open();
  return false;
}

MergeDialog* LineActions::OpenMerge() const {
  return _mergeDialog;
}

} // namespace studio
