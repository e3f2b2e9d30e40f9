// One page's changes to a product: what its user does (Edit, Publish, Move Up and Down, Sort by
// Title, and then typing, finishing, ticks, choices, OK and Cancel in the panel) goes to the
// module as the lines of a journal would, through the journal executor, on a copy of the product
// of the page's own (copy on write: the copy the other sessions read stays as the repository has
// it). The panel is drawn in the page from the UI model (PanelView). Each command that ends with
// a change commits it as one revision, as the studio does; a conflict comes back in the
// repository's words. What ran is kept as a journal that `zundrel replay` runs. Platform thread only.
#pragma once

#include "PanelView.h"
#include "ProductCopy.h"

#include "Journal/Executor.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qor {
class Repository;
}

namespace zundrel::web {

class PageEditor final : private JournalFront {
public:
  /// Loads `root` through `repository` (the session's own connection: the database judges its
  /// commits) for commits signed `author`, within `budget` bytes (0: no limit). The journal names
  /// the repository `journalUrl`. Null with `error` and `refusal` set.
  static std::unique_ptr<PageEditor> Open(const std::shared_ptr<qor::Repository>& repository, const std::string& root,
                                          const std::string& author, const qor::SessionSettings& settings,
                                          std::uint64_t budget, const std::string& journalUrl, std::string& error,
                                          ViewRefusal& refusal);
  ~PageEditor() override;
  PageEditor(const PageEditor&) = delete;
  PageEditor& operator=(const PageEditor&) = delete;

  const std::string& Root() const { return _root; }
  /// What the page's copy of the product held on the heap when it was loaded.
  std::uint64_t MemoryUse() const { return _memoryUse; }

  /// Runs `commands`, each the words of a journal line (`["select", "Plate/Length"]`, `["edit"]`,
  /// `["type", "PlmParamValueEditor", "125"]`...), in order, up to the first that is refused.
  /// The page's answer: {steps: [{command, refused?}], panel: what changed in the frames,
  /// running: whether a command of the module still runs, settled?: {result: committed |
  /// refused | failed, revision, message, subject: {path, before, after}}}.
  nlohmann::json Run(const nlohmann::json& commands);
  /// Moves the parameter at `path` one place up (or down) among those of its owner that take part
  /// in reordering, as the studio's Move Up and Move Down do: a `reorder order` line. The answer
  /// as Run's, with `refused` saying why it does not move.
  nlohmann::json Move(const std::string& path, bool up);
  /// True when the last Run or Move committed a revision.
  bool Committed() const { return _committed; }

  /// What the page ran, as a journal: a `model` line naming the product, then each line that ran.
  std::string Journal() const;

private:
  PageEditor(const std::shared_ptr<qor::Repository>& repository, std::string root);
  qor::UiView* View() override { return &_panel; }
  void Changed(SettledChange change) override;

  Session& OpenSession() const { return *_executor.OpenSession(); }
  bool CommandRunning();
  /// Runs one line: "" when it ran, else why not. Kept in the journal when it ran.
  std::string Execute(const std::vector<std::string>& words);
  /// Brings in what others committed before a new command starts, so that it starts from the
  /// product as it is now (a `reload` line); nothing when the copy is at the head already.
  void CatchUp();
  nlohmann::json Answer(nlohmann::json steps);

  std::shared_ptr<qor::Repository> _repository;
  std::string _root;
  std::string _journalUrl;
  PanelView _panel;
  JournalExecutor _executor;
  std::vector<std::string> _lines;
  std::int64_t _startRevision = 0;
  std::uint64_t _memoryUse = 0;
  /// What the last settled stretch did, for the answer; and the subject's row before it began.
  std::optional<nlohmann::json> _settled;
  nlohmann::json _subjectBefore;
  bool _committed = false;
};

} // namespace zundrel::web
