// Writes JUnit XML: the element names and attributes that CI servers read.
#include "JunitReport.h"

#include <cstdio>

namespace zundrel {
namespace {

// Turns journal outcomes into one XML string in two passes: the first sums failures, errors and
// time, because the opening tags carry these totals and come before the test cases; the second
// writes the cases. Journal names and problem texts go through Escaped, which walks them one UTF-8
// sequence at a time with the help of SequenceLength and puts this replacement where a byte or
// character cannot stand in XML. The functions share no state.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

/// The length of the UTF-8 sequence that starts at `at`, or 0 when none does (a stray byte, an
/// overlong or cut sequence, a surrogate).
std::size_t SequenceLength(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  unsigned int code = 0;
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, so the range begins at 0xC2 and
  // two-byte sequences need no overlong test below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  // Must come before the loop, which reads the following bytes without a bounds check of its own.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
    // Each following byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  // The lead byte alone does not rule these out: E0 80 80 decodes to 0, which is below 0x800.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  // F4 90 80 80 decodes to 0x110000, just past the last code point. 0xFFFE and 0xFFFF can be
  // encoded in UTF-8 but are no XML characters.
  const bool outside = code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF;
  return overlong || outside ? 0 : length;
}

/// `text` as XML character data or attribute value.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) {
      escaped += kReplacement;
      // Only one byte is skipped, so the next one is examined afresh: E2 followed by 'A' gives one
      // replacement and then the 'A'.
      ++at;
      continue;
    }
    if (length > 1) {
      escaped.append(text, at, length);
      at += length;
      continue;
    }
    ++at;
    switch (c) {
    case '&':
      escaped += "&amp;";
      break;
    case '<':
      escaped += "&lt;";
      break;
    case '>':
      escaped += "&gt;";
      break;
    case '"':
      escaped += "&quot;";
      break;
    // A carriage return is not among these and falls to the default, so "\r\n" becomes U+FFFD and
    // a newline.
    case '\n':
    case '\t':
      escaped += c;
      break;
    default:
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        escaped += kReplacement;
      } else {
        escaped += c;
      }
    }
  }
  return escaped;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines)
    joined += line + "\n";
  return joined;
}

} // namespace

std::string JunitReport(const std::vector<JournalOutcome>& outcomes) {
  int failures = 0;
  int errors = 0;
  double seconds = 0.0;
  for (const JournalOutcome& outcome : outcomes) {
    failures += outcome.result == JournalOutcome::Result::Failed ? 1 : 0;
    errors += outcome.result == JournalOutcome::Result::NotRun ? 1 : 0;
    seconds += outcome.seconds;
  }
  const std::string counts = " tests=\"" + std::to_string(outcomes.size()) + "\" failures=\"" +
                             std::to_string(failures) + "\" errors=\"" + std::to_string(errors) + "\" time=\"" +
                             Seconds(seconds) + "\"";
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<testsuites name=\"zundrel replay\"" + counts + ">\n";
  xml += "  <testsuite name=\"zundrel replay\"" + counts + ">\n";
  for (const JournalOutcome& outcome : outcomes) {
    xml += "    <testcase name=\"" + Escaped(outcome.journal) + "\" classname=\"zundrel.replay\" time=\"" +
           Seconds(outcome.seconds) + "\"";
    if (outcome.result == JournalOutcome::Result::Passed) {
      xml += "/>\n";
      continue;
    }
    const char* element = outcome.result == JournalOutcome::Result::Failed ? "failure" : "error";
    const std::string first = outcome.problems.empty() ? std::string() : outcome.problems.front();
    // The attribute holds just the first line of the first problem; without a newline, find gives
    // npos and substr keeps it whole. The element's text holds all the problems.
    xml += ">\n      <" + std::string(element) + " message=\"" + Escaped(first.substr(0, first.find('\n'))) + "\">" +
           Escaped(Joined(outcome.problems)) + "</" + element + ">\n    </testcase>\n";
  }
  xml += "  </testsuite>\n</testsuites>\n";
  return xml;
}

} // namespace zundrel
