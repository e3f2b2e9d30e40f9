// What the filter box finds: the words a person types, looked for in the id, title, role,
// description and value text of every parameter of the table, case and accents ignored.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace studio {

/// `text` as the search compares it: decomposed, without its combining marks (accents),
/// case-folded, in UTF-8.
QByteArray FoldForSearch(const QString& text);
/// The folded words of what was typed, longest first ("" gives none).
std::vector<QByteArray> SearchWords(const QString& typed);

/// The folded texts of a table's rows, one after the other in one buffer so that a word is looked
/// for in every row at the speed of a memory scan.
class ParameterSearchIndex {
public:
  /// The texts of a row, read when the index is built.
  using RowTexts = std::function<std::vector<std::string>(int row)>;

  /// Reads every row's texts; what was indexed before is dropped.
  void Build(int rowCount, const RowTexts& texts);
  void Clear();
  bool IsBuilt() const { return _built; }
  int RowCount() const { return static_cast<int>(_starts.size()) - (_built ? 1 : 0); }
  /// Reads `row` again after its parameter changed; false when its new texts do not fit where its
  /// old ones were (the index must then be built again).
  bool Update(int row, const std::vector<std::string>& texts);

  /// The rows, ascending, whose texts hold every word; `among` (ascending) narrows the search to
  /// those rows when given (a word typed on: the rows that held the shorter words). No words: all.
  std::vector<int> Find(const std::vector<QByteArray>& words, const std::vector<int>* among = nullptr) const;

private:
  QByteArray Folded(const std::vector<std::string>& texts) const;
  bool RowHolds(int row, const QByteArray& word) const;
  /// Whether `row` holds the words from `fromWord` on.
  bool HoldsAll(int row, const std::vector<QByteArray>& words, std::size_t fromWord) const;
  /// The rows of [firstRow, endRow) that hold every word, ascending.
  std::vector<int> FindInRows(const std::vector<QByteArray>& words, int firstRow, int endRow) const;

  QByteArray _buffer;
  /// Where each row's texts start in the buffer; one more entry, the buffer's end.
  std::vector<int> _starts;
  bool _built = false;
};

} // namespace studio
