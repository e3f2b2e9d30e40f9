// Lists of texts, with an index from text to positions so that Locate costs no scan.
#include "Framework/QORCollections.h"

#include <algorithm>

void QORListValQORUnicodeString::Append(const QORUnicodeString& text) {
  _items.push_back(text);
  if (_indexValid) _index[text.Utf8()].push_back(Size());
}

int QORListValQORUnicodeString::Locate(const QORUnicodeString& text, int from) const {
  if (!_indexValid) RebuildIndex();
  auto found = _index.find(text.Utf8());
  if (found == _index.end()) return 0;
  const std::vector<int>& positions = found->second;
  auto at = std::lower_bound(positions.begin(), positions.end(), std::max(from, 1));
  return at == positions.end() ? 0 : *at;
}

void QORListValQORUnicodeString::RemovePosition(int position) {
  if (position < 1 || position > Size()) return;
  const bool isLast = position == Size();
  if (isLast && _indexValid) {
    // Only the last position goes: the index stays exact without a rebuild.
    auto entry = _index.find(_items.back().Utf8());
    entry->second.pop_back();
    if (entry->second.empty()) _index.erase(entry);
  } else {
    _indexValid = false;
  }
  _items.erase(_items.begin() + (position - 1));
}

void QORListValQORUnicodeString::RemoveAll(int) {
  _items.clear();
  _index.clear();
  _indexValid = true;
}

void QORListValQORUnicodeString::RebuildIndex() const {
  _index.clear();
  _index.reserve(_items.size());
  for (int position = 1; position <= Size(); ++position)
    _index[_items[static_cast<std::size_t>(position - 1)].Utf8()].push_back(position);
  _indexValid = true;
}
