// The platform's collections. Positions count from 1, as everywhere in the platform's lists.
#pragma once

#include "Framework/QORBaseUnknown.h"
#include "Framework/QORStrings.h"

#include <string>
#include <vector>

/// A list of texts. `Locate` answers from an index, so it costs no scan of the list: the first
/// Locate builds the index, Append and the removal of the last entry keep it, and any other removal
/// makes the next Locate build it again once. One thread at a time.
class QOR_PLATFORM_API QORListValQORUnicodeString {
public:
  int Size() const { return static_cast<int>(_items.size()); }
  void Append(const QORUnicodeString& text);
  /// Makes room for `count` entries in all, so that appending up to that many grows the list
  /// once (a list of many entries otherwise holds up to twice the room it needs).
  void Reserve(int count);
  /// Position (from 1) of the first entry equal to `text` at or after `from` (below 1: from 1); 0
  /// when none.
  int Locate(const QORUnicodeString& text, int from = 1) const;
  /// Removes the entry at `position`; positions out of range are ignored.
  void RemovePosition(int position);
  /// Removes every entry (the mode is accepted for compatibility and has no effect).
  void RemoveAll(int mode = 1);
  /// Entry at `position` (from 1); the position must be valid.
  const QORUnicodeString& operator[](int position) const { return _items[static_cast<std::size_t>(position - 1)]; }

private:
  void RebuildIndex() const;
  /// Places `position` in the index, growing it first when it would get too full.
  void IndexPosition(int position) const;
  void InsertSlot(int position) const;
  /// Takes `position` out of the index, moving back the entries that probed past it.
  void UnindexPosition(int position) const;
  std::size_t HomeSlot(const QORUnicodeString& text) const;

  std::vector<QORUnicodeString> _items;
  /// Open addressing with linear probing: each slot holds 0 or the position (from 1) of an entry,
  /// found at the slot its text hashes to or after it. A power of two, at least twice the entries.
  mutable std::vector<int> _slots;
  mutable bool _indexValid = false;
};

/// A list of counted handles.
class QOR_PLATFORM_API QORListValQORBaseUnknown_var {
public:
  int Size() const { return static_cast<int>(_items.size()); }
  void Append(const QORBaseUnknown_var& item) { _items.push_back(item); }
  void RemovePosition(int position) {
    if (position >= 1 && position <= Size()) _items.erase(_items.begin() + (position - 1));
  }
  void RemoveAll(int = 1) { _items.clear(); }
  /// Entry at `position` (from 1); the position must be valid.
  const QORBaseUnknown_var& operator[](int position) const { return _items[static_cast<std::size_t>(position - 1)]; }

private:
  std::vector<QORBaseUnknown_var> _items;
};

/// A growable collection of numbers.
template <class T> class QORRawColl {
public:
  int Size() const { return static_cast<int>(_items.size()); }
  void Append(T value) { _items.push_back(value); }
  void RemoveAll() { _items.clear(); }
  /// Sorts ascending.
  void QuickSort();
  T& operator[](int position) { return _items[static_cast<std::size_t>(position - 1)]; }
  const T& operator[](int position) const { return _items[static_cast<std::size_t>(position - 1)]; }

private:
  std::vector<T> _items;
};

#include <algorithm>
template <class T> void QORRawColl<T>::QuickSort() {
  std::sort(_items.begin(), _items.end());
}

using QORRawColldouble = QORRawColl<double>;
using QORRawCollint = QORRawColl<int>;
