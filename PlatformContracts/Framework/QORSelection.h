// Selection: the current editor, its set of selected objects, and the path elements that lead from
// a product's root to a selected leaf.
#pragma once

#include "Framework/QORBaseUnknown.h"

#include <vector>

/// A path from the root object (top) down to a selected object (leaf), with a cursor.
class QOR_PLATFORM_API QORPathElement : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORPathElement)

  /// `objects` from the top down; the path keeps a reference on each. The cursor starts below the
  /// leaf, as after InitToLeafElement.
  explicit QORPathElement(const std::vector<QORBaseUnknown_var>& objects);

  int GetSize() const { return static_cast<int>(_objects.size()); }
  /// Element at `position` (from 1, the top first), borrowed.
  QORBaseUnknown* operator[](int position) const;

  /// Places the cursor below the leaf; NextFatherElement then gives the leaf, then its father...
  void InitToLeafElement() { _cursor = GetSize(); }
  /// The next element going up (borrowed), or null past the top.
  QORBaseUnknown* NextFatherElement();
  /// Places the cursor above the top; NextChildElement then gives the top, then its child...
  void InitToTopElement() { _cursor = -1; }
  /// The next element going down (borrowed), or null past the leaf.
  QORBaseUnknown* NextChildElement();

  /// The first element, from the leaf up, that is of class `name` or offers the interface `name`;
  /// borrowed (an interface found through an extension lives with its object). Null when none.
  /// For an interface the element itself is answered: converting it to the interface's handle gives
  /// the interface. Interfaces are known by name when the contracts declare them.
  QORBaseUnknown* SearchObject(const char* name) const;

protected:
  ~QORPathElement() override;

private:
  std::vector<QORBaseUnknown_var> _objects;
  int _cursor = 0;
};

/// The current set of selected objects: path elements, counted from 1.
class QOR_PLATFORM_API QORCSO : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORCSO)

  QORCSO();
  int GetSize() const { return static_cast<int>(_elements.size()); }
  /// Element at `position` (from 1), borrowed; null out of range.
  QORBaseUnknown* GetElement(int position) const;
  void AddElement(QORBaseUnknown* element);
  void Empty() { _elements.clear(); }

protected:
  ~QORCSO() override;

private:
  std::vector<QORBaseUnknown_var> _elements;
};

/// The editor of the open product.
class QOR_PLATFORM_API QORFrmEditor : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORFrmEditor)

  QORFrmEditor();
  /// The current editor (borrowed), or null when no product is open.
  static QORFrmEditor* GetCurrentEditor();
  /// Makes `editor` the current one (null: none); the platform keeps no reference.
  static void SetCurrentEditor(QORFrmEditor* editor);
  /// Its current selection (borrowed, never null).
  QORCSO* GetCSO() const { return _cso.get(); }

protected:
  ~QORFrmEditor() override;

private:
  QORHandle<QORCSO> _cso;
};
