// The rows of the parameter table that the filter box lets through, over the table's own model.
// Without a filter every row passes and no row is looked at; with one, the rows whose id, title,
// role, description or value text hold every typed word, in their order. The words are looked for
// in an index of every parameter of the product, so that a first keystroke reads the product once.
#pragma once

#include "ParameterSearch.h"
#include "ParameterTableModel.h"

#include <QAbstractProxyModel>

#include <string>
#include <vector>

namespace studio {

class ParameterFilterModel : public QAbstractProxyModel {
  Q_OBJECT

public:
  /// `table` is the model filtered (borrowed: it must outlive this one).
  explicit ParameterFilterModel(ParameterTableModel& table, QObject* parent = nullptr);

  ParameterTableModel& Table() const { return _table; }

  /// Narrows the rows to those that hold every word of `typed` ("" lets every row through). A text
  /// that goes on from the last one looks only at the rows that passed.
  void SetFilterText(const QString& typed);
  const QString& FilterText() const { return _typed; }
  bool IsFiltering() const { return !_words.empty(); }
  /// Rows let through; every row without a filter.
  int MatchCount() const { return rowCount(); }

  /// The table's row shown at `row`, or -1.
  int SourceRow(int row) const;
  /// The row that shows the table's `sourceRow`, or -1 when the filter hides it.
  int RowOfSource(int sourceRow) const;
  /// The table's answers, in the rows shown here.
  int RowOf(const std::string& path, int hint = -1) const;
  int RowOfNode(QORBaseUnknown* node, int hint = -1) const;
  QORBaseUnknown* NodeAt(int row) const { return _table.NodeAt(SourceRow(row)); }
  std::string PathAt(int row) const { return _table.PathAt(SourceRow(row)); }

  QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
  QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;

signals:
  /// The rows let through changed (a new filter, or another object shown).
  void matchesChanged(int count);

private:
  void OnSourceReset();
  void OnSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
  /// Makes sure the index holds the product's parameters as they read now.
  void EnsureIndex();
  /// The table's rows of product-wide rows found.
  std::vector<int> TableRows(std::vector<int> productRows) const;
  void ApplyWords(std::vector<QByteArray> words, bool narrowing);

  ParameterTableModel& _table;
  /// Over every parameter of the product (ParameterTableModel::ProductSearchTexts): built once,
  /// kept while the table shows other rows, and kept up to date row by row.
  ParameterSearchIndex _index;
  unsigned _indexedGeneration = 0;
  QString _typed;
  std::vector<QByteArray> _words;
  /// The table's rows let through, ascending; used only while filtering.
  std::vector<int> _rows;
};

} // namespace studio
