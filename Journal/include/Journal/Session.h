// One session on a model, as both front ends set it up: the product made current, an editor with its
// selection, the command that fathers every command started and the session's own settings; and the
// account that tells what a session left alive.
#pragma once

#include "Journal/JournalSyntax.h"

#include "Platform/DialogEngine.h"
#include "Platform/Facts.h"
#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"
#include "Platform/Repository.h"
#include "Platform/Settings.h"
#include "Platform/UiModel.h"

#include "Framework/QORSelection.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zundrel {

class Session {
public:
  /// Loads `model` and makes the session's editor and command, with `settings` as the session's
  /// own; nothing is made current yet, so that a session already open stays as it was until this
  /// one takes over (MakeCurrent). Null with `error` set ("FILE: what is wrong") when the model is
  /// refused.
  static std::unique_ptr<Session> Load(const std::filesystem::path& model, const qor::SessionSettings& settings,
                                       std::string& error);
  /// The same from a model text; `origin` names it in messages.
  static std::unique_ptr<Session> LoadText(const std::string& text, const std::string& origin,
                                           const qor::SessionSettings& settings, std::string& error);
  /// The same on a product already loaded (off the window's thread, say); null for a null product.
  /// `hold`, when given, is the product's hold on the repository it was read from: the session
  /// then commits each command to it (Commit).
  static std::unique_ptr<Session> Take(std::unique_ptr<qor::Product> product, const qor::SessionSettings& settings,
                                       std::unique_ptr<qor::RepositoryProduct> hold = nullptr);
  /// Opens `model`: a product of a repository when it is `URL#ROOT` (a relative SQLite path from
  /// `base`), else a model file relative to `base`. Null with `error` set when it is refused. With
  /// `beneath` (the journal's folder), a SQLite repository is opened beneath it.
  static std::unique_ptr<Session> Open(const std::string& model, const std::filesystem::path& base,
                                       const qor::SessionSettings& settings, std::string& error,
                                       const qor::ConfinedFolder* beneath = nullptr);
  /// Closes the session if Close has not run.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// Makes the product, the editor, the settings and the session's desk (its commands and frames)
  /// those the platform answers with, and attaches `view` while the session is open (null leaves
  /// the attached view alone).
  void MakeCurrent(qor::UiView* view);

  /// Ends the session's running commands (no other session's: a process may keep several open),
  /// destroys what was scheduled for destruction, releases the selection, editor, product and
  /// session command, gives back what it made current and detaches its view. A second call does
  /// nothing.
  void Close();

  qor::Product& Product() const { return *_product; }
  QORCSO& Selection() const { return *_editor->GetCSO(); }
  QORSessionCommand* Father() const { return _father.get(); }
  /// The session's locale and switch overrides; a change holds at once while the session is current.
  qor::SessionSettings& Settings() { return _settings; }
  const qor::SessionSettings& Settings() const { return _settings; }
  /// The paths of the current selection, in order.
  const std::vector<std::string>& SelectedPaths() const { return _selectedPaths; }

  /// The repository the product was read from (borrowed), or null for a model file.
  qor::RepositoryProduct* Repository() const { return _hold.get(); }
  /// Who the session's revisions are by (the user name unless a front end says otherwise).
  const std::string& Author() const { return _author; }
  void SetAuthor(std::string author) { _author = std::move(author); }
  /// What a refused or failed commit puts back: the state before the change (a command), or
  /// after it (an undo, which put the state before back already).
  enum class PutBack { Before, After };
  /// Commits `change`, made by `command` with the Write facts among `facts`, as one revision of
  /// the repository. Without a repository, or for an empty change, nothing is written and the
  /// outcome is Committed with revision 0. When the commit is refused or fails, the product is put
  /// back as it was in the repository (`putBack`) and the outcome says why, naming `action` (what the
  /// user did: "Edit Length") or else the command.
  qor::CommitOutcome Commit(const qor::ProductChange& change, const std::string& command,
                            const std::vector<qor::Fact>& facts, PutBack putBack = PutBack::Before,
                            const std::string& action = {});
  /// The same for a command just made (what it changed, put back Before on refusal): values its
  /// formulas recomputed that another session changed since are recomputed again on what that
  /// session committed (RepositoryProduct::CommitRecomputing), and `change` takes that in.
  qor::CommitOutcome CommitCommand(qor::ProductChange& change, const std::string& command,
                                   const std::vector<qor::Fact>& facts, const std::string& action = {});
  /// Brings in what other sessions committed since this one read the product; gives what changed
  /// (empty without a repository). A failure changes nothing and sets `error`.
  qor::ProductChange Reload(std::string& error);

  /// Makes `paths` the current selection, one path element each. Answers "" when done, else what
  /// is wrong with the first path that names nothing; the paths that name something stay selected.
  std::string Select(const std::vector<std::string>& paths);

private:
  Session() = default;
  /// Takes the account, then loads with `load` and makes what the session holds.
  static std::unique_ptr<Session> Make(const std::function<std::unique_ptr<qor::Product>()>& load,
                                       const qor::SessionSettings& settings);

  /// First, so that it goes last: what the session ran and showed.
  qor::SessionDesk _desk;
  std::unique_ptr<qor::Product> _product;
  std::unique_ptr<qor::RepositoryProduct> _hold;
  std::string _author;
  QORHandle<QORFrmEditor> _editor;
  QORHandle<QORSessionCommand> _father;
  std::vector<std::string> _selectedPaths;
  qor::SessionSettings _settings;
  /// Borrowed; null when the session leaves the attached view alone.
  qor::UiView* _view = nullptr;
  bool _open = false;
};

/// Applies a journal's `locale` or `set` line to `settings`; other commands leave them alone.
void ApplySettingLine(const JournalCommand& command, qor::SessionSettings& settings);

/// The platform objects alive when it was made. Made before a session loads its model, it tells
/// what the session left alive once closed; it costs a pass over every live object, so only the
/// front ends that check sessions keep one.
class ObjectAccount {
public:
  ObjectAccount();
  /// The classes of the objects alive now that were not when the account was made (sorted), each
  /// as often as it is missing; empty when none is.
  std::vector<std::string> Left() const;

private:
  std::size_t _countBefore = 0;
  std::vector<std::string> _classesBefore;
};

} // namespace zundrel
