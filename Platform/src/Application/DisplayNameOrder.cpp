// The order of display names used by automatic reorders.
#include "Application/DisplayNameOrder.h"

#include "Framework/QORDiagnostics.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace qor::framework {
namespace {

/// The collator of the locale at its first level with numeric ordering, or null with `status` set.
std::unique_ptr<icu::Collator> FirstLevelCollator(const std::string& locale, UErrorCode& status) {
  // The pseudo-locale shows catalog keys: it has no language, so it sorts as the root does.
  const icu::Locale where = locale == "keys" ? icu::Locale::getRoot() : icu::Locale(locale.c_str());
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(where, status));
  if (U_FAILURE(status) || !collator) return nullptr;
  collator->setStrength(icu::Collator::PRIMARY);
  collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  // Texts in any normalization form (a precomposed or a combining accent) compare alike.
  collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  if (U_FAILURE(status)) return nullptr;
  return collator;
}

/// The name's sort key: comparing keys bytewise is comparing the names with the collator, and each
/// name is analysed once however many comparisons the sort makes.
std::string SortKey(const icu::Collator& collator, const std::string& name) {
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  const int32_t length = collator.getSortKey(text, nullptr, 0);
  std::string key(static_cast<std::size_t>(length), '\0');
  collator.getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), length);
  return key;
}

} // namespace

std::optional<std::vector<int>> DisplayNameOrder(const std::vector<std::string>& names, const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::Collator> collator = FirstLevelCollator(locale, status);
  if (!collator) {
    const std::string message = "no collator for the locale \"" + locale + "\": " + u_errorName(status);
    CheckFailure__(message.c_str(), "DisplayNameOrder", __LINE__);
    return std::nullopt;
  }
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const std::string& name : names)
    keys.push_back(SortKey(*collator, name));
  std::vector<int> order(names.size());
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
    return keys[static_cast<std::size_t>(a - 1)] < keys[static_cast<std::size_t>(b - 1)];
  });
  return order;
}

} // namespace qor::framework
