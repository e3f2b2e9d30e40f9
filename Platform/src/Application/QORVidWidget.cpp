// The widget base: parent and children, enable and visible flags, event handlers, delayed
// destruction, and the announcements of its changes to the attached view.
#include "Framework/QORVid.h"

#include "Application/EventBoundary.h"
#include "Application/UiInternals.h"
#include "ObjectModel/QORClassDefinition.h"

#include <algorithm>

QOR_DEFINE_CLASS(QORVidWidget, QORCommand, QORClassKindImplementation)

using qor::WidgetChange;
using qor::framework::IsFrameKind;

void QORUiModelInternals::AttachChild(QORVidWidget& parent, QORVidWidget& child) {
  if (child._parentWidget == &parent) return;
  child._parentWidget = &parent;
  parent._children.push_back(&child);
}

QORHandle<QORVidWidget> QORUiModelInternals::DetachFromParent(QORVidWidget& child) {
  QORVidWidget* parent = child._parentWidget;
  if (!parent) return {};
  child._parentWidget = nullptr;
  std::erase(parent->_children, &child);
  QORStyledControlData* style = parent->_extras->style.get();
  if (style) {
    std::erase_if(style->named, [&child](const auto& entry) { return entry.second == &child; });
    for (auto& [name, binding] : style->properties)
      std::erase(binding.editors, &child);
  }
  auto& owned = parent->_extras->owned;
  const auto it =
      std::find_if(owned.begin(), owned.end(), [&child](const auto& handle) { return handle.get() == &child; });
  if (it == owned.end()) return {};
  QORHandle<QORVidWidget> reference = std::move(*it);
  owned.erase(it);
  return reference;
}

// The extras belong to the widget: its destructor deletes them.
QORVidWidget::QORVidWidget() : _extras(new QORWidgetExtras) {
  qor::framework::QueueCreated(*this);
}

QORVidWidget::QORVidWidget(QORCommand* parent, const QORString& name) : QORCommand(name), _extras(new QORWidgetExtras) {
  SetFather(parent);
  // Built once per widget: the cast tells a widget parent from a command parent.
  if (QORVidWidget* parentWidget = dynamic_cast<QORVidWidget*>(parent)) {
    QORUiModelInternals::AttachChild(*parentWidget, *this);
  }
  qor::framework::QueueCreated(*this);
}

QORVidWidget::~QORVidWidget() {
  if (_extras->announced) NotifyChange(static_cast<int>(WidgetChange::Destroyed));
  qor::framework::ForgetCreated(*this);
  for (QORVidFraWindow* frame : qor::framework::LiveFrames()) {
    if (frame->GetApplicativeWidget() == this) frame->SetApplicativeWidget(nullptr);
  }
  // Owned children go with their parent; the others are only let go.
  std::vector<QORHandle<QORVidWidget>> owned = std::move(_extras->owned);
  owned.clear();
  for (QORVidWidget* child : std::vector<QORVidWidget*>(_children))
    child->_parentWidget = nullptr;
  _children.clear();
  QORHandle<QORVidWidget> parentReference = QORUiModelInternals::DetachFromParent(*this);
  (void)parentReference.detach(); // a parent's reference on a dying child is already spent
  delete _extras;
}

void QORVidWidget::SetEnableFlag(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  NotifyChange(static_cast<int>(WidgetChange::Enable));
}

void QORVidWidget::SetVisibleFlag(bool visible) {
  const bool frame = IsFrameKind(_extras->kind);
  if (_visible == visible) return;
  _visible = visible;
  NotifyChange(static_cast<int>(WidgetChange::Visible));
  if (!frame) return;
  // Frames are a kind of widget by construction: the static cast is safe.
  auto& window = static_cast<QORVidFraWindow&>(*this);
  if (visible) {
    qor::framework::ShowFrame(window);
  } else {
    qor::framework::HideFrame(window);
  }
}

void QORVidWidget::AddHandler(const QORSYPEvent& event, QORSYPEventHandler* handler, int) {
  if (!handler) return;
  _extras->handlers.emplace_back(event.name, QORHandle<QORSYPEventHandler>(handler));
}

void QORVidWidget::RaiseEvent(const QORSYPEvent& event) {
  // Handlers may add handlers or let this widget go: work on a copy, with this widget held.
  QORBaseUnknown_var self(this);
  std::vector<QORHandle<QORSYPEventHandler>> handlers;
  for (const auto& [name, handler] : _extras->handlers) {
    if (name == event.name) handlers.push_back(handler);
  }
  if (handlers.empty()) return;
  QORHandle<QORSYPEventArgs> arguments = QORHandle<QORSYPEventArgs>::Adopt(new QORSYPEventArgs(this));
  for (const auto& handler : handlers)
    handler->Invoke(this, arguments.get());
}

const char* QORVidWidget::GetResourceFilename(int level) const {
  return level <= 0 ? "QORVidWidget" : QORCommand::GetResourceFilename(level - 1);
}

void QORVidWidget::RequestDelayedDestruction() {
  if (_extras->destructionRequested) return;
  _extras->destructionRequested = true;
  SetVisibleFlag(false);
  for (QORVidFraWindow* frame : qor::framework::LiveFrames()) {
    if (frame->GetApplicativeWidget() == this) frame->SetApplicativeWidget(nullptr);
  }
  QORHandle<QORVidWidget> parentReference = QORUiModelInternals::DetachFromParent(*this);
  // The creator's reference: the parent's when it built this widget, else whoever created it.
  QORVidWidget* released = parentReference ? parentReference.detach() : this;
  qor::framework::ReleaseAfterEvent(released);
}

void QORVidWidget::NotifyChange(int kind) const {
  if (!_extras->announced) return;
  if (qor::UiView* view = qor::AttachedView())
    view->OnWidgetChanged(const_cast<QORVidWidget&>(*this), WidgetChange(kind));
}
