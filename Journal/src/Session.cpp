// Sets sessions up on a model and hands the platform over to them; accounts for what they leave.
#include "Journal/Session.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace zundrel {

// Builds a session around a loaded product, makes it the platform's current one, and commits,
// selects and finally tears down. The factories all end in Make, which gives null when no product
// comes back. A session opened from a repository also keeps a hold, through which changes are
// committed and reloaded; without one, commits succeed at once and reloads change nothing.
// MakeCurrent hands out pointers into the session, and Close takes back those that still point to
// it. ObjectAccount stands beside this and lists the objects that outlive a stretch of work.
std::unique_ptr<Session> Session::Make(const std::function<std::unique_ptr<qor::Product>()>& load,
                                       const qor::SessionSettings& settings) {
  std::unique_ptr<Session> session(new Session());
  session->_settings = settings;
  session->_product = load();
  if (!session->_product) return nullptr;
  // Set only once a product is there: a session dropped on the line above has no editor, and its
  // destructor's Close must return before using it.
  session->_open = true;
  session->_editor = QORHandle<QORFrmEditor>::Adopt(new QORFrmEditor());
  session->_father = QORHandle<QORSessionCommand>::Adopt(new QORSessionCommand());
  return session;
}

std::unique_ptr<Session> Session::Load(const std::filesystem::path& model, const qor::SessionSettings& settings,
                                       std::string& error) {
  return Make([&] { return qor::Product::Load(model, error); }, settings);
}

std::unique_ptr<Session> Session::LoadText(const std::string& text, const std::string& origin,
                                           const qor::SessionSettings& settings, std::string& error) {
  return Make([&] { return qor::Product::LoadFromText(text, origin, error); }, settings);
}

// Make calls the loader once, so the product can be moved out of it. A null product gives a null
// session, and the hold is then released with the argument.
std::unique_ptr<Session> Session::Take(std::unique_ptr<qor::Product> product, const qor::SessionSettings& settings,
                                       std::unique_ptr<qor::RepositoryProduct> hold) {
  std::unique_ptr<Session> session = Make([&] { return std::move(product); }, settings);
  if (session) session->_hold = std::move(hold);
  return session;
}

std::unique_ptr<Session> Session::Open(const std::string& model, const std::filesystem::path& base,
                                       const qor::SessionSettings& settings, std::string& error,
                                       const qor::ConfinedFolder* beneath) {
  // Anything but a repository URL is a file path taken from base; an absolute path replaces base
  // altogether.
  if (!qor::IsRepositoryUrl(model)) return Load(base / model, settings, error);
  std::optional<qor::ProductAddress> address = qor::ParseProductUrl(model, base, error);
  if (!address) return nullptr;
  std::shared_ptr<qor::Repository> repository =
      qor::Repository::Open(address->repository, qor::Repository::OpenMode::Existing, error, beneath);
  if (!repository) return nullptr;
  std::unique_ptr<qor::RepositoryProduct> hold;
  std::unique_ptr<qor::Product> product = repository->Load(*address, hold, error);
  if (!product) return nullptr;
  return Take(std::move(product), settings, std::move(hold));
}

// Commits a change already made to the product. Only facts of kind Write go into the commit's
// record. On failure putBack picks the way back: Before undoes the change, the other choice redoes
// it.
qor::CommitOutcome Session::Commit(const qor::ProductChange& change, const std::string& command,
                                   const std::vector<qor::Fact>& facts, PutBack putBack, const std::string& action) {
  // With no repository or nothing changed, the caller still gets a committed outcome and need not
  // treat files apart.
  if (!_hold || change.IsEmpty()) return qor::CommitOutcome{qor::CommitOutcome::Result::Committed, 0, {}};
  // An empty author is the repository's default: the user name on SQLite, the login on PostgreSQL.
  qor::CommitInfo info{_author, command, {}, action};
  for (const qor::Fact& fact : facts)
    if (fact.kind == qor::FactKind::Write) info.writes.push_back(fact);
  qor::CommitOutcome outcome = _hold->Commit(*_product, change, info);
  if (outcome.Committed()) return outcome;
  // Nothing of the command stays that the repository does not hold.
  if (putBack == PutBack::Before)
    change.Undo();
  else
    change.Redo();
  return outcome;
}

// Differs from Commit in going through CommitRecomputing, which gets the change as non-const, and
// in always undoing it on failure.
qor::CommitOutcome Session::CommitCommand(qor::ProductChange& change, const std::string& command,
                                          const std::vector<qor::Fact>& facts, const std::string& action) {
  if (!_hold || change.IsEmpty()) return qor::CommitOutcome{qor::CommitOutcome::Result::Committed, 0, {}};
  qor::CommitInfo info{_author, command, {}, action};
  for (const qor::Fact& fact : facts)
    if (fact.kind == qor::FactKind::Write) info.writes.push_back(fact);
  qor::CommitOutcome outcome = _hold->CommitRecomputing(*_product, change, info);
  if (!outcome.Committed()) change.Undo();
  return outcome;
}

// Without a hold this returns an empty change and leaves error as it was.
qor::ProductChange Session::Reload(std::string& error) {
  if (!_hold) return {};
  return _hold->Refresh(*_product, error);
}

// The platform keeps pointers to this session's own members, so the session must not go away
// without Close. A null view leaves the attached view alone, but Close will then detach none.
void Session::MakeCurrent(qor::UiView* view) {
  qor::SetCurrentSessionSettings(&_settings);
  qor::SetCurrentDesk(&_desk);
  qor::Product::SetCurrent(_product.get());
  QORFrmEditor::SetCurrentEditor(_editor.get());
  _view = view;
  if (view) qor::AttachView(view);
}

Session::~Session() {
  Close();
}

void Session::Close() {
  if (!_open) return;
  // Cleared first, so that a second call, such as the destructor's after an explicit Close, does
  // nothing.
  _open = false;
  // Commands first: they hold the parameters they work on, which belong to the product. Only this
  // session's end, whichever session is current.
  qor::SessionDesk* const current = qor::CurrentDesk();
  qor::SetCurrentDesk(&_desk);
  QORDialogEngine::EndAll();
  // Ended commands may still wait for destruction; they have to go while the product is alive.
  qor::FlushDelayedDestruction();
  _editor->GetCSO()->Empty();
  _selectedPaths.clear();
  // Another session may be current by now, so the editor, product, view and settings are each
  // cleared only if they are still this session's.
  if (QORFrmEditor::GetCurrentEditor() == _editor.get()) QORFrmEditor::SetCurrentEditor(nullptr);
  _editor.reset();
  if (qor::Product::Current() == _product.get()) qor::Product::SetCurrent(nullptr);
  _product.reset();
  _hold.reset();
  _father.reset();
  // Flushes again for what the releases above have put off, while this session's desk is still
  // current.
  qor::FlushDelayedDestruction();
  if (_view && qor::AttachedView() == _view) qor::AttachView(nullptr);
  if (&qor::CurrentSessionSettings() == &_settings) qor::SetCurrentSessionSettings(nullptr);
  // Gives the desk back to the session that had it, or leaves none if it was this one, whose desk
  // is about to end.
  qor::SetCurrentDesk(current == &_desk ? nullptr : current);
}

// Relies on the journal's syntax check for the number and spelling of words. Verbs other than
// Locale and Set change nothing.
void ApplySettingLine(const JournalCommand& command, qor::SessionSettings& settings) {
  const std::vector<std::string>& words = command.arguments;
  if (command.verb == Verb::Locale) settings.locale = words[0];
  if (command.verb != Verb::Set) return;
  (words[0] == "displayBO" ? settings.displayBO : settings.parameterReorder) = words[1] == "on";
}

ObjectAccount::ObjectAccount() : _countBefore(QORLiveObjectCount()), _classesBefore(QORLiveObjectClasses()) {}

std::vector<std::string> ObjectAccount::Left() const {
  // The count alone settles the usual case. If as many objects were freed as created, nothing is
  // reported, even when the classes differ.
  if (QORLiveObjectCount() <= _countBefore) return {};
  const std::vector<std::string> after = QORLiveObjectClasses();
  std::vector<std::string> left;
  // Both lists must be sorted. Repeats count: with A, B before and A, B, B after, one B is left.
  std::set_difference(after.begin(), after.end(), _classesBefore.begin(), _classesBefore.end(),
                      std::back_inserter(left));
  return left;
}

// Replaces the selection. A path that leads nowhere is skipped and the rest are still selected:
// for a, x, b with x missing, a and b are selected and the message names x. Only the first missing
// path is reported.
std::string Session::Select(const std::vector<std::string>& paths) {
  QORCSO& selection = Selection();
  selection.Empty();
  _selectedPaths.clear();
  std::string missing;
  for (const std::string& path : paths) {
    std::vector<QORBaseUnknown_var> chain = _product->Chain(path);
    if (chain.empty()) {
      if (missing.empty()) missing = "nothing at '" + path + "' to select";
      continue;
    }
    QORHandle<QORPathElement> element = QORHandle<QORPathElement>::Adopt(new QORPathElement(chain));
    selection.AddElement(element.get());
    _selectedPaths.push_back(path);
  }
  return missing;
}

} // namespace zundrel
