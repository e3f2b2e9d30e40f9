// The edit and reorder interfaces, with the bases that give their standard behaviour.
#pragma once

#include "Framework/QORCollections.h"
#include "Framework/QORDialog.h"
#include "Framework/QORDictionary.h"
#include "Framework/QORSelection.h"

/// Editing of a selected object.
class QOR_PLATFORM_API QORIEdit : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORIEdit)

  /// A new command editing the object behind `path` (owned by the caller), or null.
  virtual QORCommand* Activate(QORPathElement* path) = 0;
  virtual QORBaseUnknown* GetInPanelEditor() = 0;
  virtual QORBaseUnknown* GetPanelItem() = 0;
  virtual HRESULT Deactivate() = 0;
  virtual bool IsActive() = 0;
};
using QORIEdit_var = QORHandle<QORIEdit>;

/// Standard behaviour of QORIEdit for extensions: nothing to activate, no in-panel editor.
class QOR_PLATFORM_API QORExtIEdit : public QORIEdit, public QORExtension {
  QOR_DECLARE_CLASS(QORExtIEdit)

  QORExtIEdit();
  QORCommand* Activate(QORPathElement* path) override;
  QORBaseUnknown* GetInPanelEditor() override;
  QORBaseUnknown* GetPanelItem() override;
  HRESULT Deactivate() override;
  bool IsActive() override;

protected:
  ~QORExtIEdit() override;
};

/// An object that can be ordered by the generic reorder command.
class QOR_PLATFORM_API QORIPLMComponent : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORIPLMComponent)

  /// The name shown to the user: the title, or the id when the title is empty.
  virtual QORUnicodeString GetDisplayName() = 0;
  /// The id among its siblings.
  virtual QORUnicodeString GetComponentId() = 0;
};
using QORIPLMComponent_var = QORHandle<QORIPLMComponent>;

/// A list of components, each held with a reference. Positions count from 1.
class QOR_PLATFORM_API QORListPtrQORIPLMComponent {
public:
  int Size() const { return static_cast<int>(_items.size()); }
  void Append(QORIPLMComponent* component) { _items.emplace_back(component); }
  QORIPLMComponent* operator[](int position) const { return _items[static_cast<std::size_t>(position - 1)].get(); }
  void RemoveAll() { _items.clear(); }

private:
  std::vector<QORIPLMComponent_var> _items;
};

/// Reordering of the children of an object by the platform's generic reorder command.
class QOR_PLATFORM_API QORICmdReorder : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORICmdReorder)

  /// What the reorderable object answered by a validation is: its children are reordered (1), or
  /// the children of its owner (2).
  enum CmdReorderableType { NotReorderable = 0, ReorderChildren = 1, ReorderOwnerChildren = 2 };

  virtual HRESULT ValidateSelection(QORCSO* selection, QORBaseUnknown_var& reorderable, CmdReorderableType& type) = 0;
  virtual HRESULT ValidateSelectedObject(const QORBaseUnknown_var& selected, QORBaseUnknown_var& reorderable,
                                         CmdReorderableType& type) = 0;
  /// Appends to `kept` and `keptCopy` the children of `children` that take part in the reorder.
  virtual HRESULT FilterReorderableChildren(const QORListValQORBaseUnknown_var& children,
                                            QORListValQORBaseUnknown_var& kept,
                                            QORListValQORBaseUnknown_var& keptCopy) = 0;
  /// Fills `order`: for each new position i (from 1), the old position in `list` of the child
  /// placed there.
  virtual HRESULT AutomaticReorder(const QORUnicodeString& attribute, const QORUnicodeString& option,
                                   QORListPtrQORIPLMComponent& list, QORRawCollint& order) = 0;
  virtual HRESULT PostTreatmentAfterReorder() = 0;
  virtual HRESULT GetSelectionError() = 0;
};
using QORICmdReorder_var = QORHandle<QORICmdReorder>;

/// Standard behaviour of QORICmdReorder extensions.
class QOR_PLATFORM_API QORECmdReorder : public QORICmdReorder, public QORExtension {
  QOR_DECLARE_CLASS(QORECmdReorder)

  QORECmdReorder();
  HRESULT ValidateSelection(QORCSO* selection, QORBaseUnknown_var& reorderable, CmdReorderableType& type) override;
  HRESULT ValidateSelectedObject(const QORBaseUnknown_var& selected, QORBaseUnknown_var& reorderable,
                                 CmdReorderableType& type) override;
  HRESULT FilterReorderableChildren(const QORListValQORBaseUnknown_var& children, QORListValQORBaseUnknown_var& kept,
                                    QORListValQORBaseUnknown_var& keptCopy) override;
  HRESULT AutomaticReorder(const QORUnicodeString& attribute, const QORUnicodeString& option,
                           QORListPtrQORIPLMComponent& list, QORRawCollint& order) override;
  /// Nothing to do after a reorder: S_OK.
  HRESULT PostTreatmentAfterReorder() override;
  HRESULT GetSelectionError() override;

protected:
  ~QORECmdReorder() override;
};

/// The adapter for objects shown in the product tree: validates a selection through its first
/// path element's leaf, and refuses automatic reorders.
class QOR_PLATFORM_API QORCmdReorderTRVOccAdapter : public QORECmdReorder {
  QOR_DECLARE_CLASS(QORCmdReorderTRVOccAdapter)

  QORCmdReorderTRVOccAdapter();
  /// ValidateSelectedObject on the leaf of the selection's first path element; E_INVALIDARG without one.
  HRESULT ValidateSelection(QORCSO* selection, QORBaseUnknown_var& reorderable, CmdReorderableType& type) override;
  /// E_FAIL: the adapter knows no attribute.
  HRESULT AutomaticReorder(const QORUnicodeString& attribute, const QORUnicodeString& option,
                           QORListPtrQORIPLMComponent& list, QORRawCollint& order) override;

protected:
  ~QORCmdReorderTRVOccAdapter() override;
};

class QOR_PLATFORM_API QORLPReorderServices {
public:
  /// Fills `order` so that the components come by display name: case ignored, runs of digits
  /// compared as numbers, equal names in their old order. The option is accepted and unused.
  static HRESULT ReorderByDisplayName(QORListPtrQORIPLMComponent& list, const QORUnicodeString& option,
                                      QORRawCollint& order);
};
