// Character boundaries of UTF-8 texts, tolerant of malformed bytes.
#include "ObjectModel/Utf8.h"

namespace qor::utf8 {
namespace {

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

bool IsContinuation(unsigned char byte) {
  return InRange(byte, 0x80, 0xBF);
}

/// Length announced by a lead byte and the allowed range of the byte after it (which rules out
/// overlong forms, surrogates and code points above U+10FFFF); 0 when the byte leads nothing.
struct Lead {
  std::size_t length;
  unsigned char secondLow;
  unsigned char secondHigh;
};

Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (InRange(byte, 0xC2, 0xDF)) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (InRange(byte, 0xE1, 0xEF)) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (InRange(byte, 0xF1, 0xF3)) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

} // namespace

std::size_t CharacterSize(std::string_view text, std::size_t offset) {
  const auto first = static_cast<unsigned char>(text[offset]);
  const Lead lead = LeadOf(first);
  if (lead.length <= 1) return 1;
  if (offset + lead.length > text.size()) return 1;
  if (!InRange(static_cast<unsigned char>(text[offset + 1]), lead.secondLow, lead.secondHigh)) return 1;
  for (std::size_t next = 2; next < lead.length; ++next) {
    if (!IsContinuation(static_cast<unsigned char>(text[offset + next]))) return 1;
  }
  return lead.length;
}

std::vector<std::size_t> CharacterOffsets(std::string_view text) {
  std::vector<std::size_t> offsets;
  offsets.reserve(text.size() + 1);
  for (std::size_t offset = 0; offset < text.size(); offset += CharacterSize(text, offset))
    offsets.push_back(offset);
  offsets.push_back(text.size());
  return offsets;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < text.size(); offset += CharacterSize(text, offset))
    ++count;
  return count;
}

} // namespace qor::utf8
