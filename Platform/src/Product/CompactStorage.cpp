// Small holders of parameter data.
#include "Product/CompactStorage.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

namespace qor {

void CompactText::Release() noexcept {
  if (!_block) return;
  Header* header = HeaderOf();
  if (header->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    header->~Header();
    delete[] _block;
  }
  _block = nullptr;
}

void CompactText::Assign(std::string_view text) {
  char* block = nullptr;
  if (!text.empty()) {
    // No parameter's text comes near 4 GiB; one that would is refused rather than cut short.
    if (text.size() > UINT32_MAX) throw std::length_error("a text of more than 4 GiB");
    // operator new[] gives memory aligned for any object, the header among them.
    block = new char[sizeof(Header) + text.size()];
    new (block) Header{{1}, static_cast<std::uint32_t>(text.size())};
    std::memcpy(block + sizeof(Header), text.data(), text.size());
  }
  Release();
  _block = block;
}

namespace {

struct NamePool {
  std::mutex lock;
  // Nodes of an unordered_set never move, so the names handed out stay valid.
  std::unordered_set<std::string> names;
};

NamePool& Pool() {
  // Never destroyed: names are handed out to objects that may outlive static destruction.
  static NamePool* pool = new NamePool();
  return *pool;
}

} // namespace

const std::string* InternedName::Intern(std::string_view name) {
  if (name.empty()) return nullptr;
  // A load interns the same few names a million times: the last ones are kept at hand.
  thread_local std::array<const std::string*, 8> recent{};
  thread_local std::size_t nextRecent = 0;
  for (const std::string* known : recent) {
    if (known && *known == name) return known;
  }
  NamePool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  const std::string* interned = &*pool.names.emplace(name).first;
  recent[nextRecent++ % recent.size()] = interned;
  return interned;
}

const std::string& InternedName::Empty() {
  static const std::string empty;
  return empty;
}

OptionalValue& OptionalValue::operator=(const StoredValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) {
    _held = *flag;
  } else if (const double* number = std::get_if<double>(&value)) {
    _held = *number;
  } else {
    _held = CompactText(std::get<std::string>(value));
  }
  return *this;
}

StoredValue OptionalValue::operator*() const {
  if (const bool* flag = std::get_if<bool>(&_held)) return *flag;
  if (const double* number = std::get_if<double>(&_held)) return *number;
  if (const CompactText* text = std::get_if<CompactText>(&_held)) return text->Str();
  return StoredValue{};
}

} // namespace qor
