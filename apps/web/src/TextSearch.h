// What the filter box finds, without Qt: the words a person types, looked for in the id, title,
// role, description and value text of every parameter, case and accents ignored. The same rule
// as the studio's filter (its ParameterSearch folds through Qt's Unicode tables; this one through
// ICU's), so that a word finds the same rows in the studio and in the browser.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zundrel::web {

/// `text` (UTF-8) as the search compares it: decomposed (NFKD), without its combining marks,
/// case-folded, in UTF-8.
std::string FoldForSearch(std::string_view text);
/// The folded words of what was typed, without repeats, longest first ("" gives none).
std::vector<std::string> SearchWords(std::string_view typed);

/// The folded texts of a list's rows, one after the other in one buffer, so that a word is looked
/// for in every row at the speed of a memory scan.
class TextSearchIndex {
public:
  using RowTexts = std::function<std::vector<std::string>(int row)>;

  /// Reads every row's texts; what was indexed before is dropped.
  void Build(int rowCount, const RowTexts& texts);
  void Clear();
  bool IsBuilt() const { return _built; }
  int RowCount() const { return _built ? static_cast<int>(_starts.size()) - 1 : 0; }
  /// Reads `row` again after its parameter changed; false when its new texts do not fit where its
  /// old ones were (the index must then be built again).
  bool Update(int row, const std::vector<std::string>& texts);
  /// The rows, ascending, whose texts hold every word (no words: every row).
  std::vector<int> Find(const std::vector<std::string>& words) const;

private:
  bool HoldsAll(int row, const std::vector<std::string>& words, std::size_t fromWord) const;
  std::vector<int> FindInRows(const std::vector<std::string>& words, int firstRow, int endRow) const;

  std::string _buffer;
  /// Where each row's texts start in the buffer; one more entry, the buffer's end.
  std::vector<std::size_t> _starts;
  bool _built = false;
};

} // namespace zundrel::web
