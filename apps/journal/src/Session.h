// One session of the runner: a model made current, an editor with its selection, the command that
// fathers every command started, and the account of the platform objects the session made.
#pragma once

#include "Platform/DialogEngine.h"
#include "Platform/ProductModel.h"
#include "Platform/UiModel.h"

#include "Framework/QORSelection.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zundrel {

class Session {
public:
  /// Loads `model`, makes it current with a new editor, attaches `view` (when not null) and makes
  /// the session command. Null with `error` set ("FILE: what is wrong") when the model is refused.
  static std::unique_ptr<Session> Open(const std::filesystem::path& model, qor::UiView* view, std::string& error);
  /// Closes the session if Close has not run.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// Ends every running command, destroys what was scheduled for destruction, releases the
  /// selection, editor, product and session command and detaches the view. Answers the classes of
  /// the platform objects made during the session that are still alive (sorted; empty when the
  /// session released everything). A second call answers nothing.
  std::vector<std::string> Close();

  qor::Product& Product() const { return *_product; }
  QORCSO& Selection() const { return *_editor->GetCSO(); }
  QORSessionCommand* Father() const { return _father.get(); }

  /// Makes `paths` the current selection, one path element each. Answers "" when done, else what
  /// is wrong (a path that names nothing; the paths before it stay selected).
  std::string Select(const std::vector<std::string>& paths);

private:
  Session() = default;

  std::size_t _countBefore = 0;
  std::vector<std::string> _classesBefore;
  std::unique_ptr<qor::Product> _product;
  QORHandle<QORFrmEditor> _editor;
  QORHandle<QORSessionCommand> _father;
  /// Borrowed; null when the session leaves the attached view alone.
  qor::UiView* _view = nullptr;
  bool _open = false;
};

/// The classes in `after` that `before` does not account for (both sorted), each as often as it
/// is missing from `before`.
std::vector<std::string> ClassesLeft(const std::vector<std::string>& before, const std::vector<std::string>& after);

} // namespace zundrel
