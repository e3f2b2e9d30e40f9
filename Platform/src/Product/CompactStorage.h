// Small holders for what every parameter keeps, so that a product of a million parameters stays
// within a few hundred bytes per parameter: a text that costs one pointer (nothing when empty), a
// name held once per process, a value in 16 bytes, and an optional kept on the heap.
#pragma once

#include "Knowledge/ValueText.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qor {

/// A text in one pointer: null when empty, else one block holding its size and its bytes. Most
/// roles and descriptions are empty, and titles rarely change after a load.
class CompactText {
public:
  CompactText() = default;
  CompactText(std::string_view text) { Assign(text); }
  CompactText(const CompactText& other) { Assign(other.View()); }
  CompactText(CompactText&&) noexcept = default;
  CompactText& operator=(const CompactText& other) {
    if (this != &other) Assign(other.View());
    return *this;
  }
  CompactText& operator=(CompactText&&) noexcept = default;
  CompactText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  std::string_view View() const {
    if (!_block) return {};
    std::size_t size = 0;
    std::memcpy(&size, _block.get(), sizeof size);
    return {_block.get() + sizeof size, size};
  }
  operator std::string_view() const { return View(); }
  std::string Str() const { return std::string(View()); }
  bool empty() const { return !_block; }
  std::size_t size() const { return View().size(); }

  friend bool operator==(const CompactText& a, const CompactText& b) { return a.View() == b.View(); }
  friend bool operator==(const CompactText& a, std::string_view b) { return a.View() == b; }

private:
  void Assign(std::string_view text);

  std::unique_ptr<char[]> _block;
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
