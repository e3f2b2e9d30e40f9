// The platform, products and panels as the benchmarks use them.
#include "BenchSession.h"

#include "Platform/ModuleLoader.h"
#include "Platform/Settings.h"

namespace bench {

// The work runs in the initialiser of a function-local static, so only the first call does it. A
// failed load is remembered too: later calls return the same text and do not try again.
const std::string& PreparePlatform() {
  static const std::string failure = [] {
    qor::PlatformSettings& settings = qor::Settings();
    settings.resourceDir = qor::DefaultResourceDir();
    settings.modulePath = qor::DefaultModulePath();
    const qor::ModuleLoadResult loaded = qor::LoadModule("Zundrel");
    return loaded.ok ? std::string() : "cannot load the module Zundrel: " + loaded.message;
  }();
  return failure;
}

BenchProduct::BenchProduct(const std::string& modelText) {
  _product = qor::Product::LoadFromText(modelText, "benchmark model", _error);
  if (!_product) return;
  qor::Product::SetCurrent(_product.get());
  _father = QORHandle<QORSessionCommand>::Adopt(new QORSessionCommand());
}

BenchProduct::BenchProduct(std::unique_ptr<qor::Product> product) : _product(std::move(product)) {
  if (!_product) {
    _error = "no product";
    return;
  }
  qor::Product::SetCurrent(_product.get());
  _father = QORHandle<QORSessionCommand>::Adopt(new QORSessionCommand());
}

// The order matters: commands end while their father and the product still exist, and the product
// is freed last.
BenchProduct::~BenchProduct() {
  EndCommands();
  _father.reset();
  // Another product may have been made current since, and that one is left in place.
  if (qor::Product::Current() == _product.get()) qor::Product::SetCurrent(nullptr);
  _product.reset();
}

// Null can also come back after the command was started, when the front dialog's content is not a
// plain control; that command then runs on until EndCommands.
QORVidCtl* BenchProduct::OpenPanel(const std::string& path) {
  QORIEdit_var edit(_product->Find(path));
  if (!edit) return nullptr;
  auto selected = QORHandle<QORPathElement>::Adopt(new QORPathElement(_product->Chain(path)));
  QORCommand* command = edit->Activate(selected.get());
  if (!command) return nullptr;
  QORDialogEngine::Start(command, _father.get());
  QORVidFraDialog* frame = qor::FrontDialog();
  QORVidWidget* content = frame ? frame->GetApplicativeWidget() : nullptr;
  // The kind is checked first because the static_cast below checks nothing at run time.
  if (!content || qor::KindOf(*content) != qor::WidgetKind::Control) return nullptr;
  return static_cast<QORVidCtl*>(content);
}

// The flush comes second so that it also covers what ending the commands queues for destruction.
void BenchProduct::EndCommands() {
  QORDialogEngine::EndAll();
  qor::FlushDelayedDestruction();
}

// The kind match is what makes the downcasts in FindEditor and FindCombo valid; a null result
// passes through them as null.
QORVidWidget* FindControl(QORVidCtl& panel, const std::string& name, qor::WidgetKind kind) {
  QORVidWidget* found = qor::FindWidget(panel, name);
  return found && qor::KindOf(*found) == kind ? found : nullptr;
}

QORVidCtlLineEditor* FindEditor(QORVidCtl& panel, const std::string& name) {
  return static_cast<QORVidCtlLineEditor*>(FindControl(panel, name, qor::WidgetKind::LineEditor));
}

// Does not go through FindControl, which matches a single kind, because check boxes are accepted
// here as buttons too.
QORVidCtlButton* FindButton(QORVidCtl& panel, const std::string& name) {
  QORVidWidget* found = qor::FindWidget(panel, name);
  if (!found) return nullptr;
  const qor::WidgetKind kind = qor::KindOf(*found);
  const bool isButton = kind == qor::WidgetKind::Button || kind == qor::WidgetKind::CheckBox;
  return isButton ? static_cast<QORVidCtlButton*>(found) : nullptr;
}

QORVidCtlBaseCombo* FindCombo(QORVidCtl& panel, const std::string& name) {
  return static_cast<QORVidCtlBaseCombo*>(FindControl(panel, name, qor::WidgetKind::Combo));
}

} // namespace bench
