// The standard behaviour of the edit and reorder interfaces for extensions, and the order of
// components by display name.
#include "Framework/QORExtensions.h"

#include "Application/DisplayNameOrder.h"
#include "ObjectModel/QORClassDefinition.h"
#include "Platform/Settings.h"

// Gives extensions neutral defaults for editing and reordering, so that each overrides just what
// it supports. The edit defaults offer no command, editor or panel item and report inactive, while
// the reorder defaults refuse selections and automatic reordering but let filtering and
// post-treatment succeed. The adapter reduces a selection to the leaf of its first path and hands
// that to the object check. A separate service works out an order of components by display name.
QOR_DEFINE_INTERFACE(QORIEdit, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORIPLMComponent, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORICmdReorder, QORBaseUnknown)
QOR_DEFINE_CLASS(QORExtIEdit, QORIEdit, QORClassKindExtension)
QOR_DEFINE_CLASS(QORECmdReorder, QORICmdReorder, QORClassKindExtension)
QOR_DEFINE_CLASS(QORCmdReorderTRVOccAdapter, QORECmdReorder, QORClassKindExtension)

QORExtIEdit::QORExtIEdit() = default;
QORExtIEdit::~QORExtIEdit() = default;
QORCommand* QORExtIEdit::Activate(QORPathElement*) {
  return nullptr;
}
QORBaseUnknown* QORExtIEdit::GetInPanelEditor() {
  return nullptr;
}
QORBaseUnknown* QORExtIEdit::GetPanelItem() {
  return nullptr;
}
HRESULT QORExtIEdit::Deactivate() {
  return S_OK;
}
bool QORExtIEdit::IsActive() {
  return false;
}

QORECmdReorder::QORECmdReorder() = default;
QORECmdReorder::~QORECmdReorder() = default;

HRESULT QORECmdReorder::ValidateSelection(QORCSO*, QORBaseUnknown_var&, CmdReorderableType&) {
  return E_FAIL;
}

HRESULT QORECmdReorder::ValidateSelectedObject(const QORBaseUnknown_var&, QORBaseUnknown_var&, CmdReorderableType&) {
  return E_FAIL;
}

// Passes every child that is not null, in its given order, to both output lists. Neither list is
// emptied first, so entries already there stay in front.
HRESULT QORECmdReorder::FilterReorderableChildren(const QORListValQORBaseUnknown_var& children,
                                                  QORListValQORBaseUnknown_var& kept,
                                                  QORListValQORBaseUnknown_var& keptCopy) {
  // Positions in these lists run from 1 to Size inclusive.
  for (int position = 1; position <= children.Size(); ++position) {
    if (!children[position]) continue;
    kept.Append(children[position]);
    keptCopy.Append(children[position]);
  }
  return S_OK;
}

HRESULT QORECmdReorder::AutomaticReorder(const QORUnicodeString&, const QORUnicodeString&, QORListPtrQORIPLMComponent&,
                                         QORRawCollint&) {
  return E_FAIL;
}

HRESULT QORECmdReorder::PostTreatmentAfterReorder() {
  return S_OK;
}

HRESULT QORECmdReorder::GetSelectionError() {
  return E_FAIL;
}

QORCmdReorderTRVOccAdapter::QORCmdReorderTRVOccAdapter() = default;
QORCmdReorderTRVOccAdapter::~QORCmdReorderTRVOccAdapter() = default;

// Only the first selected element counts, and it must be a path. The outcome is that of
// ValidateSelectedObject, which answers E_FAIL unless a derived class overrides it.
HRESULT QORCmdReorderTRVOccAdapter::ValidateSelection(QORCSO* selection, QORBaseUnknown_var& reorderable,
                                                      CmdReorderableType& type) {
  QORBaseUnknown* first = selection ? selection->GetElement(1) : nullptr;
  auto* path = QORSysDynamicCast<QORPathElement>(QORPathElement::MetaObject(), first, QORPathElement::ClassName());
  // Covers a null selection as well as a first element that is missing or is no path.
  if (!path) return E_INVALIDARG;
  // The walk has to be set to the leaf end first, so that the next step yields the leaf and not
  // some element above it.
  path->InitToLeafElement();
  QORBaseUnknown* leaf = path->NextFatherElement();
  if (!leaf) return E_INVALIDARG;
  return ValidateSelectedObject(QORBaseUnknown_var(leaf), reorderable, type);
}

HRESULT QORCmdReorderTRVOccAdapter::AutomaticReorder(const QORUnicodeString&, const QORUnicodeString&,
                                                     QORListPtrQORIPLMComponent&, QORRawCollint&) {
  return E_FAIL;
}

HRESULT QORLPReorderServices::ReorderByDisplayName(QORListPtrQORIPLMComponent& list, const QORUnicodeString&,
                                                   QORRawCollint& order) {
  // Cleared before any check, so a failed call leaves an empty order and not an old one.
  order.RemoveAll();
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(list.Size()));
  for (int position = 1; position <= list.Size(); ++position) {
    QORIPLMComponent* component = list[position];
    // Leaving a null component out would shift the later names against their positions in the
    // list, so the whole call is refused.
    if (!component) return E_INVALIDARG;
    QORUnicodeString name = component->GetDisplayName();
    // A component without a display name is sorted by its identifier instead of by an empty text.
    if (name.IsEmpty()) name = component->GetComponentId();
    names.push_back(name.Utf8());
  }
  const std::optional<std::vector<int>> sorted =
      qor::framework::DisplayNameOrder(names, qor::CurrentSessionSettings().locale);
  if (!sorted) return E_FAIL;
  // The result lists old positions in their new sequence; the component list itself is not
  // rearranged.
  for (int oldPosition : *sorted)
    order.Append(oldPosition);
  return S_OK;
}
