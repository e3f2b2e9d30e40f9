// The order of display names used by automatic reorders.
#include "Application/DisplayNameOrder.h"

#include "Framework/QORStrings.h"

#include <algorithm>
#include <numeric>

namespace qor::framework {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string Folded(const std::string& text) {
  QORUnicodeString folded(text);
  folded.ToLower();
  return folded.Utf8();
}

/// Compares the digit runs starting at `i` in `a` and `j` in `b`, and moves both past them.
int CompareDigitRuns(const std::string& a, std::size_t& i, const std::string& b, std::size_t& j) {
  while (i < a.size() && a[i] == '0')
    ++i;
  while (j < b.size() && b[j] == '0')
    ++j;
  const std::size_t startA = i;
  const std::size_t startB = j;
  while (i < a.size() && IsDigit(a[i]))
    ++i;
  while (j < b.size() && IsDigit(b[j]))
    ++j;
  const std::size_t lengthA = i - startA;
  const std::size_t lengthB = j - startB;
  if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
  return a.compare(startA, lengthA, b, startB, lengthB);
}

int CompareFolded(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      if (const int digits = CompareDigitRuns(a, i, b, j)) return digits;
      continue;
    }
    // UTF-8 byte order is code point order.
    const auto byteA = static_cast<unsigned char>(a[i]);
    const auto byteB = static_cast<unsigned char>(b[j]);
    if (byteA != byteB) return byteA < byteB ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

} // namespace

int CompareDisplayNames(const std::string& a, const std::string& b) {
  return CompareFolded(Folded(a), Folded(b));
}

std::vector<int> DisplayNameOrder(const std::vector<std::string>& names) {
  std::vector<std::string> folded;
  folded.reserve(names.size());
  for (const std::string& name : names)
    folded.push_back(Folded(name));
  std::vector<int> order(names.size());
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&folded](int a, int b) {
    return CompareFolded(folded[static_cast<std::size_t>(a - 1)], folded[static_cast<std::size_t>(b - 1)]) < 0;
  });
  return order;
}

} // namespace qor::framework
