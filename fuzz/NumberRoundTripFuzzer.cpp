// Fuzzes the number text round trip: DoubleToUString(x, d) then IsNumerical. From 9 bytes, a
// double and a count of decimals: the text of a finite number reads back as a number within half
// a unit of its last decimal, and writing that number again gives the same text; the texts of
// infinities and NaN are no numbers.
#include "FuzzCheck.h"

#include "Parameters/QORParameterServices.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

std::string Described(double value, int decimals, const std::string& text) {
  char number[64];
  std::snprintf(number, sizeof number, "%.17g", value);
  return std::string(number) + " with " + std::to_string(decimals) + " decimals gave \"" + text + "\"";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  double value = 0.0;
  std::memcpy(&value, data, sizeof value);
  // Up to 17 decimals, as the model file's settings allow, and a few past that.
  const int decimals = data[8] % 21;

  const QORUnicodeString text = QORCkeNumbersDisplay::DoubleToUString(value, decimals, 0, false);
  const std::string written = text.Utf8();
  const std::string described = Described(value, decimals, written);
  double read = 1.0;
  const bool numerical = QORCkeValueServices::IsNumerical(text, read);
  if (!std::isfinite(value)) {
    FUZZ_CHECK(!numerical && read == 0.0, "no number: " + described);
    return 0;
  }
  FUZZ_CHECK(numerical, "the text reads as a number: " + described);
  FUZZ_CHECK(written.find(',') == std::string::npos, "the decimal point is a point: " + described);
  FUZZ_CHECK(written != "-0", "no negative zero: " + described);
  if (written.find('.') != std::string::npos) {
    FUZZ_CHECK(written.back() != '0' && written.back() != '.', "no trailing zeros or point: " + described);
  }
  // Rounded to the decimals, and never further than the rounding itself (plus the doubles' own
  // spacing, for numbers whose last decimal is below it).
  const double half = 0.5 * std::pow(10.0, -decimals);
  const double spacing = 4 * std::fabs(std::nextafter(value, 0.0) - value);
  FUZZ_CHECK(std::fabs(read - value) <= half + spacing, "within half a unit of the last decimal: " + described);
  const std::string again = QORCkeNumbersDisplay::DoubleToUString(read, decimals, 0, false).Utf8();
  FUZZ_CHECK(again == written,
             "writing the read number gives the same text: " + described + ", then \"" + again + "\"");

  char* narrow = QORCkeNumbersDisplay::DoubleToString(value, decimals, 0, false);
  FUZZ_CHECK(narrow != nullptr && written == narrow, "the narrow text is the same: " + described);
  std::free(narrow);
  return 0;
}
