// Lists of texts, with an open-addressing index of positions so that Locate costs no scan.
#include "Framework/QORCollections.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

/// The index holds at most one entry for two slots, which keeps the probe sequences short.
constexpr std::size_t kSlotsPerEntry = 2;
constexpr std::size_t kSmallestIndex = 16;

std::size_t HashOf(const QORUnicodeString& text) {
  return std::hash<std::string_view>()(text.Utf8());
}

} // namespace

void QORListValQORUnicodeString::Append(const QORUnicodeString& text) {
  _items.push_back(text);
  if (_indexValid) IndexPosition(Size());
}

void QORListValQORUnicodeString::Reserve(int count) {
  if (count > 0) _items.reserve(static_cast<std::size_t>(count));
}

int QORListValQORUnicodeString::Locate(const QORUnicodeString& text, int from) const {
  if (!_indexValid) RebuildIndex();
  from = std::max(from, 1);
  const std::size_t mask = _slots.size() - 1;
  int found = 0;
  // Equal texts share a probe sequence: every one of them lies before the next free slot.
  for (std::size_t slot = HomeSlot(text);; slot = (slot + 1) & mask) {
    const int position = _slots[slot];
    if (position == 0) return found;
    if (position < from || (found != 0 && position > found)) continue;
    if (_items[static_cast<std::size_t>(position - 1)] == text) found = position;
  }
}

void QORListValQORUnicodeString::RemovePosition(int position) {
  if (position < 1 || position > Size()) return;
  if (position == Size() && _indexValid) {
    // Only the last position goes: the other entries keep theirs, and so the index stays exact.
    UnindexPosition(position);
  } else {
    _indexValid = false;
  }
  _items.erase(_items.begin() + (position - 1));
}

void QORListValQORUnicodeString::RemoveAll(int) {
  _items.clear();
  _slots.clear();
  _indexValid = false;
}

std::size_t QORListValQORUnicodeString::HomeSlot(const QORUnicodeString& text) const {
  return HashOf(text) & (_slots.size() - 1);
}

void QORListValQORUnicodeString::RebuildIndex() const {
  std::size_t slots = kSmallestIndex;
  while (slots < _items.size() * kSlotsPerEntry)
    slots *= 2;
  _slots.assign(slots, 0);
  for (int position = 1; position <= Size(); ++position)
    InsertSlot(position);
  _indexValid = true;
}

void QORListValQORUnicodeString::IndexPosition(int position) const {
  if (static_cast<std::size_t>(position) * kSlotsPerEntry > _slots.size()) {
    RebuildIndex();
    return;
  }
  InsertSlot(position);
}

void QORListValQORUnicodeString::InsertSlot(int position) const {
  const std::size_t mask = _slots.size() - 1;
  std::size_t slot = HomeSlot(_items[static_cast<std::size_t>(position - 1)]);
  while (_slots[slot] != 0)
    slot = (slot + 1) & mask;
  _slots[slot] = position;
}

void QORListValQORUnicodeString::UnindexPosition(int position) const {
  const std::size_t mask = _slots.size() - 1;
  std::size_t hole = HomeSlot(_items[static_cast<std::size_t>(position - 1)]);
  while (_slots[hole] != position)
    hole = (hole + 1) & mask;
  _slots[hole] = 0;
  // An entry after the hole moves into it when its home slot does not lie between the hole and it,
  // so that no probe sequence is cut short by the free slot.
  for (std::size_t slot = (hole + 1) & mask; _slots[slot] != 0; slot = (slot + 1) & mask) {
    const std::size_t home = HomeSlot(_items[static_cast<std::size_t>(_slots[slot] - 1)]);
    const bool homeAfterHole = ((slot - home) & mask) < ((slot - hole) & mask);
    if (homeAfterHole) continue;
    _slots[hole] = _slots[slot];
    _slots[slot] = 0;
    hole = slot;
  }
}
