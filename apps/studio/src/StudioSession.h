// The studio's session on the platform.
// The open product, its editor and selection (a session of the journal library, set up as the
// runner sets up its own), and the module commands and reorders started on them. It knows nothing
// of Qt.
#pragma once

#include "Journal/Session.h"

#include "Platform/DialogEngine.h"
#include "Platform/Facts.h"
#include "Platform/Formulas.h"
#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"
#include "Platform/Reorder.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace studio {

enum class StartResult {
  Started,
  NoProduct,
  NothingSelected,
  CommandRunning,
  NoEditExtension, // the leaf offers no QORIEdit
  NoCommand,       // Activate, or the factory, gave no command
  NotACommand,     // the class created by name is no command
  ReadOnly,        // the product is a version or a revision of a repository
};

struct StartOutcome {
  StartResult result = StartResult::NoProduct;
  /// The class name of the command started ("" unless started).
  std::string commandName;
};

/// A command of the module that has ended, with what it caused.
struct EndedCommand {
  std::string commandName;
  std::vector<qor::Fact> facts;
  /// The selection when the command started.
  std::vector<std::string> selectionBefore;
  /// What the command changed in the model.
  qor::ProductChange change;
  bool modelChanged = false;
};

/// A reorder of the platform's generic command, with what it caused.
struct ReorderResult {
  qor::ReorderOutcome outcome;
  std::vector<qor::Fact> facts;
  std::vector<std::string> selectionBefore;
  qor::ProductChange change;
  bool modelChanged = false;
};

enum class MoveDirection { Up, Down };

class StudioSession {
public:
  StudioSession();
  ~StudioSession();
  StudioSession(const StudioSession&) = delete;
  StudioSession& operator=(const StudioSession&) = delete;

  /// Loads a model file in place of the open product; on failure the open product stays and
  /// `error` holds the loader's message.
  bool Open(const std::filesystem::path& file, std::string& error);
  /// Makes `product`, loaded from `file` (elsewhere, perhaps on another thread), the open product.
  void Adopt(std::unique_ptr<qor::Product> product, const std::filesystem::path& file);
  /// Makes `product`, read from a repository through `hold`, the open product: it has no file, and
  /// each command that changes it is committed (Commit).
  void AdoptFromRepository(std::unique_ptr<qor::Product> product, std::unique_ptr<qor::RepositoryProduct> hold);
  /// The repository the open product was read from (borrowed), or null.
  qor::RepositoryProduct* Repository() const { return _session ? _session->Repository() : nullptr; }
  /// Commits what a command of its own just changed (see zundrel::Session::CommitCommand): what
  /// its formulas recomputed over another session's later change is recomputed again, in `change`.
  qor::CommitOutcome CommitCommand(qor::ProductChange& change, const std::string& command,
                                   const std::vector<qor::Fact>& facts, const std::string& action = {});
  /// Commits what a command changed (see zundrel::Session::Commit); without a repository nothing
  /// is written and the outcome is Committed with revision 0.
  qor::CommitOutcome Commit(const qor::ProductChange& change, const std::string& command,
                            const std::vector<qor::Fact>& facts,
                            zundrel::Session::PutBack putBack = zundrel::Session::PutBack::Before,
                            const std::string& action = {});
  /// Brings in what other sessions committed (see zundrel::Session::Reload).
  qor::ProductChange Reload(std::string& error);
  /// Who the commits are by, for the sessions opened from now on.
  void SetAuthor(const std::string& author) { _author = author; }
  /// Saves atomically; on success the file becomes the product's file.
  bool SaveAs(const std::filesystem::path& file, std::string& error);
  /// The product was saved to `file` (by a save made elsewhere): it becomes the product's file.
  void SavedAs(const std::filesystem::path& file);
  /// The product goes on as a copy of its file: it has no file any more (the next save asks for
  /// one), and GetCopiedFrom names the file it came from.
  void DetachFromFile();

  /// Shows `session`, which a journal replayed in the window opened and keeps, in place of the open
  /// product (closed now): a copy of `copiedFrom` (none for a product of a repository). Borrowed
  /// until LetGo or Keep.
  void Borrow(zundrel::Session& session, const std::filesystem::path& copiedFrom);
  /// Lets go of the session borrowed, which closes next: no product is open.
  void LetGo();
  /// Keeps for good `session`, the one borrowed, which the replay gave away.
  void Keep(std::unique_ptr<zundrel::Session> session);
  /// Who the commits are by ("" for the user name).
  const std::string& GetAuthor() const { return _author; }
  /// Who the repository's revisions of this window are by: the login on PostgreSQL (whatever was
  /// given), on SQLite the author given or the user name.
  std::string CommitsAs() const;

  bool HasProduct() const { return _session != nullptr; }
  /// The open product (borrowed), or null.
  const qor::Product* GetProduct() const { return _session ? &_session->Product() : nullptr; }
  /// The session on the open product (borrowed), or null.
  const zundrel::Session* GetSession() const { return _session; }
  const std::filesystem::path& GetFile() const { return _file; }
  /// The file a product without a file of its own was copied from ("" when none).
  const std::filesystem::path& GetCopiedFrom() const { return _copiedFrom; }
  std::string ModelText() const;

  /// Makes `paths` the current selection; paths that name nothing in the product are dropped, and
  /// the answer says what is wrong with the first of them ("" when every path names something).
  std::string Select(const std::vector<std::string>& paths);
  const std::vector<std::string>& GetSelection() const;
  /// The node selected at `index` (from 0), as the selection's path element holds it (borrowed;
  /// no lookup by path), or null.
  QORBaseUnknown* SelectedNode(std::size_t index = 0) const;

  /// Asks the edit extension of the first selected leaf for a command and starts it.
  StartOutcome StartEdit();
  /// Creates the publish command by name and starts it.
  StartOutcome StartPublish();
  /// Creates a command by its factory name and starts it.
  StartOutcome StartCreated(const std::string& className);
  bool IsCommandRunning() const;
  /// The command started here that has ended since, once; null while it runs or when none.
  std::optional<EndedCommand> TakeEndedCommand();
  /// The class name of the last notification the session's command received ("" when none).
  std::string LastNotification() const;

  qor::ReorderValidation ValidateReorder();
  ReorderResult ReorderAutomatic(const std::string& attribute, const std::string& option);
  ReorderResult ReorderByIds(const std::vector<std::string>& ids);
  /// The ids, in order, of the children that take part in reordering the first selected
  /// parameter's owner; empty when the selection cannot be reordered.
  std::vector<std::string> ReorderParticipants();

  /// Which children of the first selected parameter's owner take part in reordering, as the
  /// reorder extension of that parameter answers, asked quietly (no command, no fact, no error):
  /// what a window shows before anything runs. Empty without a selection or an extension.
  struct ReorderPlaces {
    /// The ids of the owner's children, in order, and whether each takes part.
    std::vector<std::string> ids;
    std::vector<bool> takesPart;
    /// The classes of the children ("PCCMemComputedParameter"...).
    std::vector<std::string> classes;
    /// The place of the selected parameter among `ids`, or -1.
    int selected = -1;
  };
  ReorderPlaces QueryReorderPlaces() const;
  /// The same answer without the ids and classes: whether each child takes part, and the place of
  /// the selected parameter (what a window asks on every row the user moves to).
  ReorderPlaces QueryReorderParticipation() const;

  /// A recording of what changes in the open product from now on; null without a product.
  std::unique_ptr<qor::ChangeRecording> RecordChanges();
  /// A command of the window's own from now on (a paste, an import, a step of several): the formulas that
  /// depend on what changes are recomputed when it ends; null without a product.
  std::unique_ptr<qor::FormulaCommand> BeginFormulaCommand();

  /// The product's formulas (Platform/Formulas.h), each as one command; false without a product
  /// or while a command runs (`refusal` then says so).
  bool SetFormula(const std::string& path, const std::string& text, qor::FormulaRefusal& refusal);
  bool RemoveFormula(const std::string& path);
  /// Gives how many values it wrote.
  std::size_t RecomputeAll();

  /// Ends every running command and destroys what they scheduled for destruction.
  void EndCommands();

  /// The locale and switch overrides of the open session, which the sessions opened after it
  /// take over.
  const qor::SessionSettings& GetSettings() const { return _settings; }
  void SetSettings(const qor::SessionSettings& settings);

private:
  StartOutcome Begin(QORCommand* command);
  /// Ends the open session and makes `next` the session in its place.
  void ReplaceSession(std::unique_ptr<zundrel::Session> next);
  template <class Work> ReorderResult RunReorder(Work work);
  ReorderPlaces AskReorderExtension(bool named) const;

  /// Null until a model is open; the session of `_owned`, or one a replay lends.
  zundrel::Session* _session = nullptr;
  std::unique_ptr<zundrel::Session> _owned;
  std::string _author;
  std::filesystem::path _file;
  std::filesystem::path _copiedFrom;
  /// The settings of the open session and of the next; kept while no model is open.
  qor::SessionSettings _settings;

  struct RunningCommand {
    std::string name;
    std::size_t firstFact = 0;
    std::vector<std::string> selectionBefore;
    std::unique_ptr<qor::ChangeRecording> recording;
  };
  std::optional<RunningCommand> _running;
};

/// The id of a path's leaf (the text after the last '/').
std::string LeafId(const std::string& path);
/// The path without its leaf ("" for a path of one id).
std::string OwnerPath(const std::string& path);
/// The ids, in order, of the children that take part in reordering the owner of the first
/// parameter selected in `session`, as its reorder extension answers; empty when the selection
/// cannot be reordered. What Move Up and Move Down reorder, in every front end.
std::vector<std::string> ReorderParticipantsOf(zundrel::Session& session);
/// `order` with `id` moved one place; empty when `id` is not in it or already at that end.
std::vector<std::string> MoveInOrder(std::vector<std::string> order, const std::string& id, MoveDirection direction);

} // namespace studio
