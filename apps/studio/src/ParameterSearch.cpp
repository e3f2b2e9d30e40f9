// What the filter box finds.
#include "ParameterSearch.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace studio {

namespace {

// Between the texts of a row, so that a word never runs from one text into the next; a byte that
// no folded text holds.
constexpr char kTextSeparator = '\x01';
// Fills a row whose new texts are shorter than its old ones.
constexpr char kFiller = '\0';

bool IsMark(QChar character) {
  const QChar::Category category = character.category();
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

} // namespace

QByteArray FoldForSearch(const QString& text) {
  bool plain = true;
  for (QChar character : text) {
    if (character.unicode() >= 0x80 || character.isUpper()) {
      plain = false;
      break;
    }
  }
  // Most texts are plain lower-case ASCII: they fold to themselves.
  if (plain) return text.toUtf8();
  const QString decomposed = text.normalized(QString::NormalizationForm_KD);
  QString kept;
  kept.reserve(decomposed.size());
  for (QChar character : decomposed) {
    if (!IsMark(character)) kept.append(character);
  }
  return kept.toCaseFolded().toUtf8();
}

std::vector<QByteArray> SearchWords(const QString& typed) {
  std::vector<QByteArray> words;
  for (const QString& word : typed.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    QByteArray folded = FoldForSearch(word);
    if (!folded.isEmpty() && std::find(words.begin(), words.end(), folded) == words.end())
      words.push_back(std::move(folded));
  }
  // The longest word is the rarest, as a rule: looked for first, it leaves the fewest rows.
  std::stable_sort(words.begin(), words.end(),
                   [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
  return words;
}

QByteArray ParameterSearchIndex::Folded(const std::vector<std::string>& texts) const {
  QByteArray row;
  for (const std::string& text : texts) {
    row += FoldForSearch(QString::fromStdString(text));
    row += kTextSeparator;
  }
  return row;
}

void ParameterSearchIndex::Clear() {
  _buffer.clear();
  _starts.clear();
  _built = false;
}

void ParameterSearchIndex::Build(int rowCount, const RowTexts& texts) {
  Clear();
  _starts.reserve(static_cast<std::size_t>(rowCount) + 1);
  for (int row = 0; row < rowCount; ++row) {
    _starts.push_back(static_cast<int>(_buffer.size()));
    _buffer += Folded(texts(row));
  }
  _starts.push_back(static_cast<int>(_buffer.size()));
  _built = true;
}

bool ParameterSearchIndex::Update(int row, const std::vector<std::string>& texts) {
  if (!_built || row < 0 || row >= RowCount()) return false;
  const QByteArray folded = Folded(texts);
  const auto start = static_cast<std::size_t>(_starts[static_cast<std::size_t>(row)]);
  const auto room = static_cast<std::size_t>(_starts[static_cast<std::size_t>(row) + 1]) - start;
  if (static_cast<std::size_t>(folded.size()) > room) return false;
  std::memcpy(_buffer.data() + start, folded.constData(), static_cast<std::size_t>(folded.size()));
  std::memset(_buffer.data() + start + folded.size(), kFiller, room - static_cast<std::size_t>(folded.size()));
  return true;
}

bool ParameterSearchIndex::RowHolds(int row, const QByteArray& word) const {
  const char* begin = _buffer.constData() + _starts[static_cast<std::size_t>(row)];
  const auto size =
      static_cast<std::size_t>(_starts[static_cast<std::size_t>(row) + 1] - _starts[static_cast<std::size_t>(row)]);
  return memmem(begin, size, word.constData(), static_cast<std::size_t>(word.size())) != nullptr;
}

std::vector<int> ParameterSearchIndex::Find(const std::vector<QByteArray>& words, const std::vector<int>* among) const {
  std::vector<int> found;
  const int rows = RowCount();
  if (words.empty()) {
    found.resize(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
      found[static_cast<std::size_t>(row)] = row;
    return found;
  }
  auto holdsTheOthers = [&](int row) {
    return std::all_of(words.begin() + 1, words.end(), [&](const QByteArray& word) { return RowHolds(row, word); });
  };
  if (among) {
    for (int row : *among) {
      if (row < rows && RowHolds(row, words.front()) && holdsTheOthers(row)) found.push_back(row);
    }
    return found;
  }
  // The first word is looked for in the whole buffer at once; each place it is found names a row,
  // and the search goes on after that row.
  const QByteArray& first = words.front();
  const char* buffer = _buffer.constData();
  const auto size = static_cast<std::size_t>(_buffer.size());
  std::size_t from = 0;
  int row = 0;
  while (from < size) {
    const void* hit = memmem(buffer + from, size - from, first.constData(), static_cast<std::size_t>(first.size()));
    if (!hit) break;
    const auto at = static_cast<int>(static_cast<const char*>(hit) - buffer);
    // The row that holds the hit: the rows are in order, and it is usually near.
    auto next = std::upper_bound(_starts.begin() + row, _starts.end(), at);
    row = static_cast<int>(next - _starts.begin()) - 1;
    if (holdsTheOthers(row)) found.push_back(row);
    from = static_cast<std::size_t>(_starts[static_cast<std::size_t>(row) + 1]);
    ++row;
  }
  return found;
}

} // namespace studio
