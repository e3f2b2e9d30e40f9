// Opens and closes the runner's sessions and checks that each released what it made.
#include "Session.h"

#include <algorithm>
#include <iterator>

namespace zundrel {

std::unique_ptr<Session> Session::Open(const std::filesystem::path& model, qor::UiView* view, std::string& error) {
  std::unique_ptr<Session> session(new Session());
  // Taken before anything of the session exists, so that the account covers the product too.
  session->_countBefore = QORLiveObjectCount();
  session->_classesBefore = QORLiveObjectClasses();
  session->_product = qor::Product::Load(model, error);
  if (!session->_product) return nullptr;
  session->_open = true;
  qor::Product::SetCurrent(session->_product.get());
  session->_editor = QORHandle<QORFrmEditor>::Adopt(new QORFrmEditor());
  QORFrmEditor::SetCurrentEditor(session->_editor.get());
  session->_view = view;
  if (view) qor::AttachView(view);
  session->_father = QORHandle<QORSessionCommand>::Adopt(new QORSessionCommand());
  return session;
}

Session::~Session() {
  Close();
}

std::vector<std::string> Session::Close() {
  if (!_open) return {};
  _open = false;
  // Commands first: they hold the parameters they work on, which belong to the product.
  QORDialogEngine::EndAll();
  qor::FlushDelayedDestruction();
  _editor->GetCSO()->Empty();
  QORFrmEditor::SetCurrentEditor(nullptr);
  _editor.reset();
  qor::Product::SetCurrent(nullptr);
  _product.reset();
  _father.reset();
  qor::FlushDelayedDestruction();
  if (_view) qor::AttachView(nullptr);
  if (QORLiveObjectCount() <= _countBefore) return {};
  return ClassesLeft(_classesBefore, QORLiveObjectClasses());
}

std::vector<std::string> ClassesLeft(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::vector<std::string> left;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(left));
  return left;
}

std::string Session::Select(const std::vector<std::string>& paths) {
  QORCSO& selection = Selection();
  selection.Empty();
  for (const std::string& path : paths) {
    std::vector<QORBaseUnknown_var> chain = _product->Chain(path);
    if (chain.empty()) return "nothing at '" + path + "' to select";
    QORHandle<QORPathElement> element = QORHandle<QORPathElement>::Adopt(new QORPathElement(chain));
    selection.AddElement(element.get());
  }
  return "";
}

} // namespace zundrel
