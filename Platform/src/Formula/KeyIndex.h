// An index from parameter keys to small numbers (places in a vector), kept in one flat table:
// looking up or adding a key touches one or two cache lines, where a node-based map allocates a
// node per key and follows a pointer per lookup. A product's formulas hold hundreds of thousands.
#pragma once

#include "Formula/FormulaTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor::formula {

class KeyIndex {
public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  /// The number of `key`, or kNone.
  std::uint32_t Find(ParameterKey key) const {
    if (_slots.empty()) return kNone;
    for (std::size_t slot = Home(key);; slot = Next(slot)) {
      const Slot& at = _slots[slot];
      if (at.value == kNone) return kNone;
      if (at.key == key) return at.value;
    }
  }

  /// Starts bringing in the slot where `key` would be found or go: a caller that knows the keys it
  /// will look up next hides the cache miss of each behind the work on the one before.
  void Prefetch(ParameterKey key) const {
    if (!_slots.empty()) __builtin_prefetch(&_slots[Home(key)], 1);
  }

  /// Gives `key` the number `value` (not kNone) when it has none; answers the number it has.
  std::uint32_t Insert(ParameterKey key, std::uint32_t value) {
    if ((_size + 1) * 4 > _slots.size() * 3) Grow((_size + 1) * 2);
    for (std::size_t slot = Home(key);; slot = Next(slot)) {
      Slot& at = _slots[slot];
      if (at.value == kNone) {
        at = {key, value};
        ++_size;
        return value;
      }
      if (at.key == key) return at.value;
    }
  }

  /// Takes `key` out, if it is in.
  void Erase(ParameterKey key) {
    if (_slots.empty()) return;
    std::size_t slot = Home(key);
    while (_slots[slot].value != kNone && _slots[slot].key != key)
      slot = Next(slot);
    if (_slots[slot].value == kNone) return;
    // Linear probing without tombstones: the keys after the hole move back where their search
    // would still find them.
    std::size_t hole = slot;
    for (std::size_t next = Next(hole); _slots[next].value != kNone; next = Next(next)) {
      const std::size_t home = Home(_slots[next].key);
      const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
      if (stays) continue;
      _slots[hole] = _slots[next];
      hole = next;
    }
    _slots[hole] = Slot{};
    --_size;
  }

  /// Makes room for `count` keys.
  void Reserve(std::size_t count) {
    if (count * 4 > _slots.size() * 3) Grow(count);
  }

  std::size_t Size() const { return _size; }

private:
  struct Slot {
    ParameterKey key = 0;
    std::uint32_t value = kNone;
  };

  std::size_t Home(ParameterKey key) const {
    // Keys are often addresses: their low bits vary little, so they are mixed first.
    std::uint64_t mixed = key * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> _shift);
  }
  std::size_t Next(std::size_t slot) const { return (slot + 1) & (_slots.size() - 1); }

  void Grow(std::size_t count) {
    std::size_t size = 16;
    unsigned bits = 4;
    while (size * 3 < count * 4) {
      size *= 2;
      ++bits;
    }
    std::vector<Slot> old = std::move(_slots);
    _slots.assign(size, Slot{});
    _shift = 64 - bits;
    _size = 0;
    for (const Slot& slot : old)
      if (slot.value != kNone) Insert(slot.key, slot.value);
  }

  std::vector<Slot> _slots;
  unsigned _shift = 60;
  std::size_t _size = 0;
};

} // namespace qor::formula
