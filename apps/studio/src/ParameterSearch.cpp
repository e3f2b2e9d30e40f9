// What the filter box finds.
#include "ParameterSearch.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <thread>

namespace studio {

namespace {

// Between the texts of a row, so that a word never runs from one text into the next; a byte that
// no folded text holds.
constexpr char kTextSeparator = '\x01';
// Fills a row whose new texts are shorter than its old ones.
constexpr char kFiller = '\0';
// A part of a search is worth a thread of its own from this size on, and there are at most so
// many parts.
constexpr std::size_t kBytesPerPart = 1 << 20;
constexpr std::size_t kMaxParts = 8;
// The share of the rows (1 / kScanShare) above which a narrowed search scans every row instead.
constexpr std::size_t kScanShare = 16;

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

std::vector<int> ParameterSearchIndex::FindInRows(const std::vector<QByteArray>& words, int firstRow,
                                                  int endRow) const {
  std::vector<int> found;
  // The first word is looked for in the rows' texts at once; each place it is found names a row
  // (the next one of those ahead that holds the place), and the search goes on after that row.
  const QByteArray& first = words.front();
  const char* buffer = _buffer.constData();
  const auto end = static_cast<std::size_t>(_starts[static_cast<std::size_t>(endRow)]);
  std::size_t from = static_cast<std::size_t>(_starts[static_cast<std::size_t>(firstRow)]);
  int row = firstRow;
  while (from < end) {
    const void* hit = memmem(buffer + from, end - from, first.constData(), static_cast<std::size_t>(first.size()));
    if (!hit) break;
    const auto at = static_cast<int>(static_cast<const char*>(hit) - buffer);
    while (_starts[static_cast<std::size_t>(row) + 1] <= at)
      ++row;
    if (HoldsAll(row, words, 1)) found.push_back(row);
    from = static_cast<std::size_t>(_starts[static_cast<std::size_t>(row) + 1]);
    ++row;
  }
  return found;
}

bool ParameterSearchIndex::HoldsAll(int row, const std::vector<QByteArray>& words, std::size_t fromWord) const {
  for (std::size_t word = fromWord; word < words.size(); ++word) {
    if (!RowHolds(row, words[word])) return false;
  }
  return true;
}

std::vector<int> ParameterSearchIndex::Find(const std::vector<QByteArray>& words, const std::vector<int>* among) const {
  const int rows = RowCount();
  if (words.empty()) {
    std::vector<int> all(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
      all[static_cast<std::size_t>(row)] = row;
    return all;
  }
  // Looking row by row costs a call a row; the scan of the whole buffer, a few bytes a row: the
  // rows found before are worth looking at only when they are few.
  if (among && among->size() > static_cast<std::size_t>(rows) / kScanShare) among = nullptr;
  // A large table is searched in parts at once, one a core: a keystroke is a memory scan, and
  // the cores scan apart.
  const std::size_t candidates = among ? among->size() : static_cast<std::size_t>(rows);
  const std::size_t bytes = among ? candidates * 48 : static_cast<std::size_t>(_buffer.size());
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t parts = std::min<std::size_t>(
      {cores, kMaxParts, std::max<std::size_t>(1, bytes / kBytesPerPart), std::max<std::size_t>(1, candidates)});
  std::vector<std::vector<int>> found(parts);
  auto search = [&](std::size_t part) {
    const std::size_t begin = candidates * part / parts;
    const std::size_t end = candidates * (part + 1) / parts;
    if (!among) {
      found[part] = FindInRows(words, static_cast<int>(begin), static_cast<int>(end));
      return;
    }
    for (std::size_t index = begin; index < end; ++index) {
      const int row = (*among)[index];
      if (row < rows && HoldsAll(row, words, 0)) found[part].push_back(row);
    }
  };
  if (parts == 1) {
    search(0);
    return std::move(found.front());
  }
  {
    std::vector<std::jthread> workers;
    workers.reserve(parts - 1);
    for (std::size_t part = 1; part < parts; ++part)
      workers.emplace_back(search, part);
    search(0);
  }
  std::size_t total = 0;
  for (const std::vector<int>& part : found)
    total += part.size();
  std::vector<int> all;
  all.reserve(total);
  for (const std::vector<int>& part : found)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

} // namespace studio
