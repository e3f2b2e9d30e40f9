// The rows of the parameter table that the filter box lets through.
#include "ParameterFilterModel.h"

#include <algorithm>

namespace studio {

ParameterFilterModel::ParameterFilterModel(ParameterTableModel& table, QObject* parent)
    : QAbstractProxyModel(parent), _table(table) {
  QAbstractProxyModel::setSourceModel(&table);
  // A table reset is spread over two signals: this one opens the reset here, and OnSourceReset
  // closes it once the rows are worked out again. Row insertions and removals are not connected,
  // so the table has to announce them as a reset.
  connect(&table, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
  connect(&table, &QAbstractItemModel::modelReset, this, &ParameterFilterModel::OnSourceReset);
  connect(&table, &QAbstractItemModel::dataChanged, this, &ParameterFilterModel::OnSourceDataChanged);
  connect(&table, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
}

// Runs between beginResetModel and endResetModel, so views first see the rows when _rows already
// matches the table's new content. Without a filter the index is not rebuilt here; that waits
// until a filter needs it.
void ParameterFilterModel::OnSourceReset() {
  // The index is over the product's parameters, whichever rows the table shows: it goes only with
  // the product.
  if (_indexedGeneration != _table.ProductGeneration()) _index.Clear();
  if (IsFiltering()) {
    EnsureIndex();
    _rows = TableRows(_index.Find(_words));
  }
  endResetModel();
  emit matchesChanged(rowCount());
}

// The index numbers rows over the whole product, while _rows holds the table's own numbers. If the
// table shows only product rows 5 and 9, as its rows 0 and 1, then found rows 2, 5 and 9 become 0
// and 1. The result has to ascend, since RowOfSource and OnSourceDataChanged search it by halves.
std::vector<int> ParameterFilterModel::TableRows(std::vector<int> productRows) const {
  if (_table.IsProductWide()) return productRows;
  std::vector<int> rows;
  for (int productRow : productRows) {
    const int row = _table.RowOfProductRow(productRow);
    if (row >= 0) rows.push_back(row);
  }
  return rows;
}

void ParameterFilterModel::OnSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                               const QList<int>& roles) {
  const int first = topLeft.row();
  const int last = bottomRight.row();
  // The index reads the changed rows again at the next filter; the rows shown stay shown (a row
  // just edited does not vanish under the user), and the next text typed filters them afresh.
  if (_index.IsBuilt()) {
    for (int row = first; row <= last; ++row) {
      const int productRow = _table.ProductRowOf(row);
      // When the index cannot take the new texts it is dropped whole, and EnsureIndex builds it
      // again at the next filter.
      if (productRow >= 0 && !_index.Update(productRow, _table.SearchTexts(row))) {
        _index.Clear();
        break;
      }
    }
  }
  if (!IsFiltering()) {
    emit dataChanged(index(first, topLeft.column()), index(last, bottomRight.column()), roles);
    return;
  }
  // Finds the shown rows inside the changed range. With _rows 2, 5, 9 and a change of table rows 3
  // to 9, begin is at 1 and end at 3, so rows 1 to 2 are announced. If the range holds no shown
  // row, nothing is emitted.
  auto begin = std::lower_bound(_rows.begin(), _rows.end(), first);
  auto end = std::upper_bound(begin, _rows.end(), last);
  if (begin == end) return;
  emit dataChanged(index(static_cast<int>(begin - _rows.begin()), topLeft.column()),
                   index(static_cast<int>(end - _rows.begin()) - 1, bottomRight.column()), roles);
}

void ParameterFilterModel::EnsureIndex() {
  // The generation is compared as well as the count, because another product may have just as many
  // parameters.
  if (_index.IsBuilt() && _index.RowCount() == _table.ProductRowCount() &&
      _indexedGeneration == _table.ProductGeneration())
    return;
  _index.Build(_table.ProductRowCount(), [this](int row) { return _table.ProductSearchTexts(row); });
  _indexedGeneration = _table.ProductGeneration();
}

// Narrowing needs a filter already in force: without one _rows is empty, and a search limited to
// it would find nothing.
void ParameterFilterModel::SetFilterText(const QString& typed) {
  if (typed == _typed) return;
  std::vector<QByteArray> words = SearchWords(typed);
  // Typed on: every old word is still in one of the new ones, so only the rows that passed can pass.
  const bool narrowing = IsFiltering() && typed.startsWith(_typed);
  _typed = typed;
  ApplyWords(std::move(words), narrowing);
}

void ParameterFilterModel::ApplyWords(std::vector<QByteArray> words, bool narrowing) {
  // Different text can give the same words; returning here spares the views a reset, which would
  // lose their selection and current cell.
  if (words == _words) return;
  beginResetModel();
  // IsFiltering, and through it rowCount, depends on _words, so the words change only after the
  // reset has begun.
  _words = std::move(words);
  if (IsFiltering()) {
    // Find is handed _rows as product rows, which holds only while the table shows the whole
    // product. This is decided before EnsureIndex, which leaves the index built in any case.
    const bool narrow = narrowing && _index.IsBuilt() && _table.IsProductWide();
    EnsureIndex();
    _rows = narrow ? _index.Find(_words, &_rows) : TableRows(_index.Find(_words));
  } else {
    _rows.clear();
    _rows.shrink_to_fit();
  }
  endResetModel();
  // Sent after the reset has ended, so a receiver can already ask for the new rows.
  emit matchesChanged(rowCount());
}

int ParameterFilterModel::SourceRow(int row) const {
  if (row < 0 || row >= rowCount()) return -1;
  return IsFiltering() ? _rows[static_cast<std::size_t>(row)] : row;
}

// Searches by halves, relying on _rows ascending: with 2, 5, 9, table row 5 is shown at row 1, and
// table row 6 gives -1.
int ParameterFilterModel::RowOfSource(int sourceRow) const {
  if (sourceRow < 0 || sourceRow >= _table.rowCount()) return -1;
  if (!IsFiltering()) return sourceRow;
  auto found = std::lower_bound(_rows.begin(), _rows.end(), sourceRow);
  return found != _rows.end() && *found == sourceRow ? static_cast<int>(found - _rows.begin()) : -1;
}

// The hint is a row of this model, so it is translated for the table and the answer translated
// back. A parameter the table has but the filter hides gives -1.
int ParameterFilterModel::RowOf(const std::string& path, int hint) const {
  return RowOfSource(_table.RowOf(path, SourceRow(hint)));
}

int ParameterFilterModel::RowOfNode(QORBaseUnknown* node, int hint) const {
  return RowOfSource(_table.RowOfNode(node, SourceRow(hint)));
}

QModelIndex ParameterFilterModel::mapToSource(const QModelIndex& proxyIndex) const {
  if (!proxyIndex.isValid()) return QModelIndex();
  return _table.index(SourceRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex ParameterFilterModel::mapFromSource(const QModelIndex& sourceIndex) const {
  if (!sourceIndex.isValid()) return QModelIndex();
  const int row = RowOfSource(sourceIndex.row());
  return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QModelIndex ParameterFilterModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return QModelIndex();
  // The index carries no pointer, so mapping between the models rests on row and column alone.
  return createIndex(row, column);
}

QModelIndex ParameterFilterModel::parent(const QModelIndex&) const {
  return QModelIndex();
}

int ParameterFilterModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return IsFiltering() ? static_cast<int>(_rows.size()) : _table.rowCount();
}

int ParameterFilterModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : _table.columnCount();
}

} // namespace studio
