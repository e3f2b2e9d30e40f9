// The panel edit on a journal session.
#include "Exchange/SessionPanelHost.h"

#include "Framework/QORExtensions.h"
#include "Framework/QORSelection.h"
#include "Platform/DialogEngine.h"
#include "Platform/Formulas.h"
#include "Platform/UiModel.h"

namespace zundrel {

// Runs a module's edit command on a session's selection and tells whether it changed the product.
// The calls go in order: Select, StartEdit, EndCommands, then LastCommandChangedProduct, which
// closes the recording StartEdit opened. An empty ExchangeText means success.
std::string SessionPanelHost::Select(const std::string& path) {
  return _session.Select({path});
}

ExchangeText SessionPanelHost::StartEdit() {
  auto* path = dynamic_cast<QORPathElement*>(_session.Selection().GetElement(1));
  // Path elements count from 1, so the index GetSize() is the last one, the leaf.
  QORBaseUnknown* leaf = path && path->GetSize() > 0 ? (*path)[path->GetSize()] : nullptr;
  QORIEdit_var edit(leaf ? leaf->GetImpl() : nullptr);
  if (!edit) return {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "the module offers no edit command here"), {}};
  QORCommand* command = nullptr;
  qor::RunEvent([&] { command = edit->Activate(path); });
  if (!command) return {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "the module gave no edit command"), {}};
  // Recording begins before the command starts, so that changes made while it starts count too.
  _recording = std::make_unique<qor::ChangeRecording>(_session.Product());
  QORDialogEngine::Start(command, _session.Father());
  return {};
}

void SessionPanelHost::EndCommands() {
  QORDialogEngine::EndAll();
  qor::FlushDelayedDestruction();
}

bool SessionPanelHost::LastCommandChangedProduct() {
  if (!_recording) return false;
  const bool changed = !_recording->Finish().IsEmpty();
  // Dropped once read: a second call returns false until the next StartEdit.
  _recording.reset();
  return changed;
}

ExchangeText SessionPanelHost::SetFormula(const std::string& path, const std::string& text) {
  // Empty text removes the formula.
  if (text.empty()) {
    if (qor::RemoveFormula(_session.Product(), path)) return {};
    return {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "no parameter at this path"), {}};
  }
  qor::FormulaRefusal refusal;
  if (qor::SetFormula(_session.Product(), path, text, &refusal)) return {};
  return {"%1", {refusal.message}};
}

} // namespace zundrel
