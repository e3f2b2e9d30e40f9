// Styled controls: the control that a style fills with named controls, and its introspection
// adapter.
#include "Framework/QORVid.h"

#include "Application/UiInternals.h"
#include "ObjectModel/QORClassDefinition.h"

#include <unordered_map>

QOR_DEFINE_CLASS(QORVidCtl, QORVidWidget, QORClassKindImplementation)

namespace qor::framework {
namespace {

std::unordered_map<const QORSYPIntrospectableAdapter*, QORVidCtl*>& ControlsOfAdapters() {
  static std::unordered_map<const QORSYPIntrospectableAdapter*, QORVidCtl*> controls;
  return controls;
}

} // namespace

void RegisterAdapter(QORSYPIntrospectableAdapter* adapter, QORVidCtl* control) {
  ControlsOfAdapters()[adapter] = control;
}

void UnregisterAdapter(QORSYPIntrospectableAdapter* adapter) {
  ControlsOfAdapters().erase(adapter);
}

QORVidCtl* ControlOfAdapter(const QORSYPIntrospectableAdapter* adapter) {
  const auto found = ControlsOfAdapters().find(adapter);
  return found == ControlsOfAdapters().end() ? nullptr : found->second;
}

} // namespace qor::framework

// The adapter belongs to the control: its destructor deletes it.
QORVidCtl::QORVidCtl() : _introspection(new QORSYPIntrospectableAdapter(this)) {
  QORUiModelInternals::SetKind(*this, qor::WidgetKind::Control);
  qor::framework::RegisterAdapter(_introspection, this);
}

QORVidCtl::~QORVidCtl() {
  // The style's controls go first, while the control they call back is still whole.
  std::vector<QORHandle<QORVidWidget>> owned = std::move(QORUiModelInternals::Extras(*this).owned);
  owned.clear();
  QORUiModelInternals::Extras(*this).style.reset();
  qor::framework::UnregisterAdapter(_introspection);
  delete _introspection; // owned by this control since its construction
  _introspection = nullptr;
}

HRESULT QORVidCtl::SetCustomStyle(const QORString& style, const QORString&, const QORString&) {
  return qor::framework::ApplyStyle(*this, style.Str());
}

QORBaseUnknown* QORVidCtl::RetrieveSypNamedObject(const QORString& name) const {
  const QORStyledControlData* style = QORUiModelInternals::Extras(*this).style.get();
  if (!style) return nullptr;
  const auto found = style->named.find(name.Str());
  return found == style->named.end() ? nullptr : found->second;
}

HRESULT QORVidCtl::QueryInterface(const QORIID& iid, void** out) {
  if (out && _introspection && iid == QORISYPIntrospectable::IID()) {
    *out = static_cast<QORISYPIntrospectable*>(_introspection);
    AddRef();
    return S_OK;
  }
  return QORVidWidget::QueryInterface(iid, out);
}

const char* QORVidCtl::GetResourceFilename(int level) const {
  return level <= 0 ? "QORVidCtl" : QORVidWidget::GetResourceFilename(level - 1);
}
