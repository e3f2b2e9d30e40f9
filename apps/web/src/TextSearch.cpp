// The filter's words and its index of folded row texts.
#include "TextSearch.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace zundrel::web {

namespace {

// Between the texts of a row, so that a word never runs from one text into the next; a byte that
// no folded text holds.
constexpr char kTextSeparator = '\x01';
// Fills a row whose new texts are shorter than its old ones.
constexpr char kFiller = '\0';
// A scan is cut into parts for threads of their own from this size on, at most so many.
constexpr std::size_t kBytesPerPart = 1 << 20;
constexpr std::size_t kMaxParts = 8;

bool IsPlainLowerAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && !(byte >= 'A' && byte <= 'Z');
  });
}

bool IsMark(UChar32 character) {
  const int8_t category = u_charType(character);
  return category == U_NON_SPACING_MARK || category == U_COMBINING_SPACING_MARK || category == U_ENCLOSING_MARK;
}

std::string FoldedRow(const std::vector<std::string>& texts) {
  std::string row;
  for (const std::string& text : texts) {
    row += FoldForSearch(text);
    row += kTextSeparator;
  }
  return row;
}

} // namespace

std::string FoldForSearch(std::string_view text) {
  // Most texts are plain lower-case ASCII: they fold to themselves.
  if (IsPlainLowerAscii(text)) return std::string(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* decompose = icu::Normalizer2::getNFKDInstance(status);
  const icu::UnicodeString input =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::UnicodeString decomposed = U_SUCCESS(status) ? decompose->normalize(input, status) : input;
  if (U_FAILURE(status)) decomposed = input;
  icu::UnicodeString kept;
  for (int32_t at = 0; at < decomposed.length();) {
    const UChar32 character = decomposed.char32At(at);
    if (!IsMark(character)) kept.append(character);
    at += U16_LENGTH(character);
  }
  kept.foldCase();
  std::string folded;
  kept.toUTF8String(folded);
  // The separator and the filler never stand in a folded text.
  folded.erase(std::remove_if(folded.begin(), folded.end(), [](char c) { return c == kTextSeparator || c == kFiller; }),
               folded.end());
  return folded;
}

std::vector<std::string> SearchWords(std::string_view typed) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < typed.size()) {
    const std::size_t end = std::min(typed.find(' ', at), typed.size());
    if (end > at) {
      std::string folded = FoldForSearch(typed.substr(at, end - at));
      if (!folded.empty() && std::find(words.begin(), words.end(), folded) == words.end())
        words.push_back(std::move(folded));
    }
    at = end + 1;
  }
  // The longest word is the rarest, as a rule: looked for first, it leaves the fewest rows.
  std::stable_sort(words.begin(), words.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return words;
}

void TextSearchIndex::Clear() {
  _buffer.clear();
  _starts.clear();
  _built = false;
}

void TextSearchIndex::Build(int rowCount, const RowTexts& texts) {
  Clear();
  _starts.reserve(static_cast<std::size_t>(std::max(rowCount, 0)) + 1);
  for (int row = 0; row < rowCount; ++row) {
    _starts.push_back(_buffer.size());
    _buffer += FoldedRow(texts(row));
  }
  _starts.push_back(_buffer.size());
  _built = true;
}

bool TextSearchIndex::Update(int row, const std::vector<std::string>& texts) {
  if (!_built || row < 0 || row >= RowCount()) return false;
  const std::string folded = FoldedRow(texts);
  const std::size_t start = _starts[static_cast<std::size_t>(row)];
  const std::size_t room = _starts[static_cast<std::size_t>(row) + 1] - start;
  if (folded.size() > room) return false;
  std::memcpy(_buffer.data() + start, folded.data(), folded.size());
  std::memset(_buffer.data() + start + folded.size(), kFiller, room - folded.size());
  return true;
}

bool TextSearchIndex::HoldsAll(int row, const std::vector<std::string>& words, std::size_t fromWord) const {
  const std::size_t begin = _starts[static_cast<std::size_t>(row)];
  const std::size_t size = _starts[static_cast<std::size_t>(row) + 1] - begin;
  for (std::size_t word = fromWord; word < words.size(); ++word) {
    if (!memmem(_buffer.data() + begin, size, words[word].data(), words[word].size())) return false;
  }
  return true;
}

std::vector<int> TextSearchIndex::FindInRows(const std::vector<std::string>& words, int firstRow, int endRow) const {
  std::vector<int> found;
  // The first word is looked for in the rows' texts at once; each place it is found names a row,
  // and the search goes on after that row.
  const std::string& first = words.front();
  const char* buffer = _buffer.data();
  const std::size_t end = _starts[static_cast<std::size_t>(endRow)];
  std::size_t from = _starts[static_cast<std::size_t>(firstRow)];
  int row = firstRow;
  while (from < end) {
    const void* hit = memmem(buffer + from, end - from, first.data(), first.size());
    if (!hit) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - buffer);
    while (_starts[static_cast<std::size_t>(row) + 1] <= at)
      ++row;
    if (HoldsAll(row, words, 1)) found.push_back(row);
    from = _starts[static_cast<std::size_t>(row) + 1];
    ++row;
  }
  return found;
}

std::vector<int> TextSearchIndex::Find(const std::vector<std::string>& words) const {
  const int rows = RowCount();
  if (words.empty()) {
    std::vector<int> all(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
      all[static_cast<std::size_t>(row)] = row;
    return all;
  }
  if (rows == 0) return {};
  // A large list is scanned in parts at once, one a core: a keystroke is a memory scan.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t parts = std::min<std::size_t>(
      {cores, kMaxParts, std::max<std::size_t>(1, _buffer.size() / kBytesPerPart), static_cast<std::size_t>(rows)});
  std::vector<std::vector<int>> found(parts);
  auto search = [&](std::size_t part) {
    const auto begin = static_cast<int>(static_cast<std::size_t>(rows) * part / parts);
    const auto end = static_cast<int>(static_cast<std::size_t>(rows) * (part + 1) / parts);
    found[part] = FindInRows(words, begin, end);
  };
  {
    std::vector<std::jthread> workers;
    for (std::size_t part = 1; part < parts; ++part)
      workers.emplace_back(search, part);
    search(0);
  }
  std::vector<int> all;
  for (const std::vector<int>& part : found)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

} // namespace zundrel::web
