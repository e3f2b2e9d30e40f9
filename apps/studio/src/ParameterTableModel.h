// The table of the main window: the parameters of one object, one row each, in their order.
#pragma once

#include "ParameterSummary.h"

#include <QAbstractTableModel>

#include <string>
#include <vector>

namespace studio {

class ParameterTableModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum Column {
    IdColumn,
    TitleColumn,
    ValueColumn,
    RoleColumn,
    LimitsColumn,
    TolerancesColumn,
    PublishedColumn,
    ColumnCount
  };

  explicit ParameterTableModel(QObject* parent = nullptr);

  /// Shows the parameters of the object at `objectPath` (null product or "": none).
  void Show(const qor::Product* product, const std::string& objectPath);
  const std::string& GetObjectPath() const { return _objectPath; }
  /// The parameter path of `row`, or "" out of range.
  std::string PathAt(int row) const;
  /// The row of the parameter at `path`, or -1.
  int RowOf(const std::string& path) const;
  /// Tells the views that the header texts changed (a new language).
  void Retranslate();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  QString CellText(const ParameterSummary& row, int column) const;

  std::string _objectPath;
  std::vector<ParameterSummary> _rows;
};

} // namespace studio
