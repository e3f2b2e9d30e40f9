// Small holders for what every parameter keeps, so that a product of a million parameters stays
// within a few hundred bytes per parameter: a text that costs one pointer (nothing when empty), a
// name held once per process, a value in 16 bytes, and an optional kept on the heap.
#pragma once

#include "Knowledge/ValueText.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qor {

/// A text in one pointer: null when empty, else one block holding a count of its holders, its size
/// and its bytes. Most roles and descriptions are empty, and titles rarely change after a load.
/// A block never changes once made: a copy holds the same block (a change recording copies every
/// state it keeps, formula texts included), and assigning makes a new one.
class CompactText {
public:
  CompactText() = default;
  CompactText(std::string_view text) { Assign(text); }
  CompactText(const CompactText& other) noexcept : _block(other._block) { Hold(); }
  CompactText(CompactText&& other) noexcept : _block(std::exchange(other._block, nullptr)) {}
  CompactText& operator=(const CompactText& other) noexcept {
    if (_block != other._block) {
      Release();
      _block = other._block;
      Hold();
    }
    return *this;
  }
  CompactText& operator=(CompactText&& other) noexcept {
    if (this != &other) {
      Release();
      _block = std::exchange(other._block, nullptr);
    }
    return *this;
  }
  CompactText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  ~CompactText() { Release(); }

  std::string_view View() const {
    if (!_block) return {};
    return {_block + sizeof(Header), HeaderOf()->size};
  }
  operator std::string_view() const { return View(); }
  std::string Str() const { return std::string(View()); }
  bool empty() const { return !_block; }
  std::size_t size() const { return View().size(); }

  friend bool operator==(const CompactText& a, const CompactText& b) {
    return a._block == b._block || a.View() == b.View();
  }
  friend bool operator==(const CompactText& a, std::string_view b) { return a.View() == b; }

private:
  /// As small as the size alone was: a product keeps a million of them.
  struct Header {
    std::atomic<std::uint32_t> holders;
    std::uint32_t size;
  };
  Header* HeaderOf() const { return std::launder(reinterpret_cast<Header*>(_block)); }
  void Hold() const {
    if (_block) HeaderOf()->holders.fetch_add(1, std::memory_order_relaxed);
  }
  void Release() noexcept;
  void Assign(std::string_view text);

  char* _block = nullptr;
};

/// A name from a small set that never grows much (class names, unit symbols), held once per
/// process and copied as a pointer. The empty name is null.
class InternedName {
public:
  InternedName() = default;
  InternedName(std::string_view name) { _name = Intern(name); }
  InternedName& operator=(std::string_view name) {
    _name = Intern(name);
    return *this;
  }

  /// The name; "" for the empty name. Lives as long as the process.
  const std::string& Str() const { return _name ? *_name : Empty(); }
  const char* c_str() const { return Str().c_str(); }
  operator std::string_view() const { return Str(); }
  bool empty() const { return !_name; }

  friend bool operator==(const InternedName& a, const InternedName& b) { return a._name == b._name; }
  friend bool operator==(const InternedName& a, std::string_view b) { return a.Str() == b; }

private:
  /// The process's one copy of `name` (null for ""); safe from any thread.
  static const std::string* Intern(std::string_view name);
  static const std::string& Empty();

  const std::string* _name = nullptr;
};

/// A value or none, as std::optional<StoredValue> but in 16 bytes: its text is a CompactText.
class OptionalValue {
public:
  OptionalValue() = default;
  OptionalValue(std::nullopt_t) {}
  OptionalValue(const StoredValue& value) { *this = value; }
  OptionalValue& operator=(const StoredValue& value);
  OptionalValue& operator=(std::nullopt_t) {
    reset();
    return *this;
  }

  bool has_value() const { return !std::holds_alternative<std::monostate>(_held); }
  explicit operator bool() const { return has_value(); }
  /// A copy of the value; the caller checks has_value() first.
  StoredValue operator*() const;
  /// The value where it is held, without a copy: null when it is of another kind (or none).
  const bool* IfBoolean() const { return std::get_if<bool>(&_held); }
  const double* IfNumber() const { return std::get_if<double>(&_held); }
  /// The text of a String value; nothing for a value of another kind.
  std::optional<std::string_view> IfText() const {
    const CompactText* text = std::get_if<CompactText>(&_held);
    return text ? std::optional<std::string_view>(text->View()) : std::nullopt;
  }
  void reset() { _held = std::monostate{}; }

  friend bool operator==(const OptionalValue&, const OptionalValue&) = default;

private:
  std::variant<std::monostate, bool, double, CompactText> _held;
};

/// An optional whose value lives on the heap: one pointer when absent, which is what lists of
/// authorized and multiple values mostly are.
template <class T> class HeapOptional {
public:
  HeapOptional() = default;
  HeapOptional(std::nullopt_t) {}
  HeapOptional(T value) : _value(std::make_unique<T>(std::move(value))) {}
  HeapOptional(std::optional<T> value) {
    if (value) _value = std::make_unique<T>(std::move(*value));
  }
  HeapOptional(const HeapOptional& other) : _value(other._value ? std::make_unique<T>(*other._value) : nullptr) {}
  HeapOptional(HeapOptional&&) noexcept = default;
  HeapOptional& operator=(const HeapOptional& other) {
    if (this != &other) _value = other._value ? std::make_unique<T>(*other._value) : nullptr;
    return *this;
  }
  HeapOptional& operator=(HeapOptional&&) noexcept = default;
  HeapOptional& operator=(std::nullopt_t) {
    reset();
    return *this;
  }

  bool has_value() const { return _value != nullptr; }
  explicit operator bool() const { return has_value(); }
  const T& operator*() const { return *_value; }
  T& operator*() { return *_value; }
  const T* operator->() const { return _value.get(); }
  T* operator->() { return _value.get(); }
  void reset() { _value.reset(); }

  friend bool operator==(const HeapOptional& a, const HeapOptional& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
  }

private:
  std::unique_ptr<T> _value;
};

/// A list of authorized or multiple values, or none (never an empty list).
using StoredList = HeapOptional<std::vector<StoredValue>>;

} // namespace qor
