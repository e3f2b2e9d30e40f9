// The table of the main window: the parameters of one object.
#include "ParameterTableModel.h"

#include <QFont>

namespace studio {

namespace {

QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

} // namespace

ParameterTableModel::ParameterTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ParameterTableModel::Show(const qor::Product* product, const std::string& objectPath) {
  beginResetModel();
  _objectPath = product ? objectPath : std::string();
  _rows.clear();
  if (product && !objectPath.empty()) {
    for (const std::string& id : product->ChildParameterIds(objectPath)) {
      _rows.push_back(SummarizeParameter(*product, objectPath + "/" + id));
    }
  }
  endResetModel();
}

std::string ParameterTableModel::PathAt(int row) const {
  if (row < 0 || row >= static_cast<int>(_rows.size())) return std::string();
  return _rows[static_cast<std::size_t>(row)].path;
}

int ParameterTableModel::RowOf(const std::string& path) const {
  for (std::size_t row = 0; row < _rows.size(); ++row) {
    if (_rows[row].path == path) return static_cast<int>(row);
  }
  return -1;
}

void ParameterTableModel::Retranslate() {
  emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int ParameterTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int ParameterTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QString ParameterTableModel::CellText(const ParameterSummary& row, int column) const {
  switch (column) {
  case IdColumn:
    return ToQt(row.id);
  case TitleColumn:
    return ToQt(row.title);
  case ValueColumn:
    return ToQt(row.value);
  case RoleColumn:
    return ToQt(row.role);
  case LimitsColumn:
    return ToQt(row.limits);
  case TolerancesColumn:
    return ToQt(row.tolerances);
  case PublishedColumn:
    return row.publication.empty() ? tr("no") : tr("yes: %1").arg(ToQt(row.publication));
  default:
    return QString();
  }
}

QVariant ParameterTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(_rows.size())) return QVariant();
  const ParameterSummary& row = _rows[static_cast<std::size_t>(index.row())];
  switch (role) {
  case Qt::DisplayRole:
    return CellText(row, index.column());
  case Qt::ToolTipRole:
    if (!row.reference.empty()) return tr("%1: instance of %2").arg(ToQt(row.path), ToQt(row.reference));
    return tr("%1 (%2)").arg(ToQt(row.path), ToQt(row.type));
  case Qt::FontRole: {
    if (row.reference.empty()) return QVariant();
    QFont font;
    font.setItalic(true);
    return font;
  }
  default:
    return QVariant();
  }
}

QVariant ParameterTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  if (orientation == Qt::Vertical) return section + 1;
  switch (section) {
  case IdColumn:
    return tr("Id");
  case TitleColumn:
    return tr("Title");
  case ValueColumn:
    return tr("Value");
  case RoleColumn:
    return tr("Role");
  case LimitsColumn:
    return tr("Limits");
  case TolerancesColumn:
    return tr("Tolerances");
  case PublishedColumn:
    return tr("Published");
  default:
    return QVariant();
  }
}

} // namespace studio
