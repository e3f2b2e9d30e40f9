// The table of the main window: the parameters of one object.
#include "ParameterTableModel.h"

#include "Platform/Formulas.h"
#include "Platform/ProductTree.h"

#include <QApplication>
#include <QFont>
#include <QStyle>

#include <algorithm>

namespace studio {

using zundrel::ParameterGroups;
using zundrel::ParameterSummary;
using zundrel::SearchFieldsOf;
using zundrel::SummarizeNode;

namespace {

// fromStdString reads the bytes as UTF-8, so text outside ASCII comes through whole.
QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

// Rows kept read at most: those of a few screens. Past that they are read again.
constexpr std::size_t kRowsKept = 2048;

QString JoinedPaths(const std::vector<std::string>& paths) {
  QStringList joined;
  for (const std::string& path : paths)
    joined << ToQt(path);
  return joined.join(QStringLiteral(", "));
}

} // namespace

// Only "ok" and "stale" have a wording of their own; whatever else the state holds falls to the
// last line, which quotes the state and its message. RowAt calls this only for a summary that has
// a formula.
QString ParameterTableModel::FormulaTip(const zundrel::ParameterSummary& summary) {
  if (summary.formulaState == "ok") return tr("Computed by its formula: %1").arg(ToQt(summary.formula));
  if (summary.formulaState == "stale")
    return tr("Stale: %1 is stored, the formula %2 gives %3; Parameter > Recompute All brings it up to date")
        .arg(ToQt(summary.formulaStored), ToQt(summary.formula), ToQt(summary.formulaComputed));
  return tr("Not computed (%1): %2").arg(ToQt(summary.formulaState), ToQt(summary.formulaMessage));
}

ParameterTableModel::ParameterTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// Clears the flag so that the next ReadGroups builds the groups again, and moves the generation on
// so that whoever keeps an index of the product rows can tell it is outdated. The rows, the owner
// and the row count stay as they are until the next Show or ShowProduct resets the model.
void ParameterTableModel::ForgetProduct() {
  _groupsRead = false;
  _groups.Clear();
  ++_generation;
}

// Another product is noticed by its pointer, so the comparison has to come before _product is
// overwritten, and a new product at the same address needs a ForgetProduct from the caller first.
// A null product is built from a null root and counts as read too.
void ParameterTableModel::ReadGroups(const qor::Product* product) {
  if (product != _product) ForgetProduct();
  _product = product;
  if (_groupsRead) return;
  _groups.Build(product ? product->GetRoot() : nullptr);
  _groupsRead = true;
}

// The groups are read even though one object is shown, because ProductRowOf and RowOfProductRow
// map its rows through them. Kept rows are keyed by row number, which means another parameter from
// here on, so they are dropped before the reset ends and the views ask again.
void ParameterTableModel::Show(const qor::Product* product, const std::string& objectPath) {
  beginResetModel();
  ReadGroups(product);
  _owner = product && !objectPath.empty() ? product->Find(objectPath) : nullptr;
  _productWide = false;
  _rowCount = qor::tree::CountChildParameters(_owner);
  _publications.Clear();
  ForgetRows();
  endResetModel();
}

void ParameterTableModel::ShowProduct(const qor::Product* product) {
  beginResetModel();
  ReadGroups(product);
  _owner = nullptr;
  // Without a product the mode stays off; the lookups then go by _owner, which is null, and find
  // no row.
  _productWide = product != nullptr;
  _rowCount = _groups.RowCount();
  _publications.Clear();
  ForgetRows();
  endResetModel();
}

// The second test covers an object shown that has no parameters: FirstRowOf answers -1 for it, yet
// the table does stand for it. Product-wide, _owner is null and the groups alone decide.
bool ParameterTableModel::ShowsRowsOf(QORBaseUnknown* holder) const {
  return FirstRowOf(holder) >= 0 || (holder && holder == _owner);
}

int ParameterTableModel::FirstRowOf(QORBaseUnknown* holder) const {
  if (!holder) return -1;
  if (!_productWide) return holder == _owner && _rowCount > 0 ? 0 : -1;
  const ParameterGroups::Group* group = _groups.GroupOf(holder);
  return group ? group->first : -1;
}

std::vector<std::string> ParameterTableModel::ProductSearchTexts(int productRow) const {
  QORBaseUnknown* node = _groups.NodeAt(productRow);
  return node ? SearchFieldsOf(*_product, node) : std::vector<std::string>();
}

// For one object the row is moved by the start of its group: if the group starts at product row
// 40, row 3 is product row 43. Product-wide, both numberings are the same.
int ParameterTableModel::ProductRowOf(int row) const {
  if (row < 0 || row >= _rowCount) return -1;
  if (_productWide) return row;
  const ParameterGroups::Group* group = _groups.GroupOf(_owner);
  return group ? group->first + row : -1;
}

// The inverse of ProductRowOf. With a group that starts at 40 and counts 5, product rows 40 to 44
// give 0 to 4, and 39 or 45 give -1.
int ParameterTableModel::RowOfProductRow(int productRow) const {
  if (_productWide) return productRow >= 0 && productRow < _rowCount ? productRow : -1;
  const ParameterGroups::Group* group = _groups.GroupOf(_owner);
  if (!group || productRow < group->first || productRow >= group->first + group->count) return -1;
  return productRow - group->first;
}

QORBaseUnknown* ParameterTableModel::HolderAt(int row) const {
  if (row < 0 || row >= _rowCount) return nullptr;
  return _productWide ? _groups.HolderAt(row) : _owner;
}

void ParameterTableModel::ForgetRows() {
  _rows.clear();
}

std::string ParameterTableModel::GetObjectPath() const {
  return _owner ? _product->PathOf(_owner) : std::string();
}

QORBaseUnknown* ParameterTableModel::NodeAt(int row) const {
  if (row < 0 || row >= _rowCount) return nullptr;
  return _productWide ? _groups.NodeAt(row) : qor::tree::ChildParameterAt(_owner, row);
}

std::string ParameterTableModel::PathAt(int row) const {
  QORBaseUnknown* node = NodeAt(row);
  return node ? _product->PathOf(node) : std::string();
}

// PositionInOwner answers for whichever owner the node has, so a node held elsewhere must be
// turned away first or it would be given a row of this table.
int ParameterTableModel::RowOfNode(QORBaseUnknown* node, int hint) const {
  if (_productWide) return _groups.RowOfNode(node, hint);
  if (!node || !_owner || qor::tree::OwnerOf(node) != _owner) return -1;
  return qor::tree::PositionInOwner(node, hint);
}

int ParameterTableModel::RowOf(const std::string& path, int hint) const {
  return _product ? RowOfNode(_product->Find(path), hint) : -1;
}

ParameterSummary ParameterTableModel::SummaryAt(int row) const {
  QORBaseUnknown* node = NodeAt(row);
  return node ? SummarizeNode(*_product, node) : ParameterSummary();
}

std::vector<std::string> ParameterTableModel::SearchTexts(int row) const {
  QORBaseUnknown* node = NodeAt(row);
  if (!node) return {};
  return SearchFieldsOf(*_product, node);
}

bool ParameterTableModel::IsEditedInPlace(int column) {
  return column == ValueColumn || column == FormulaColumn || column == TitleColumn || column == DescriptionColumn;
}

// Builds a row on first demand and keeps it. The row must be in range, as the node is used
// unchecked; data() tests that before it calls. The reference returned holds until the row is
// erased or the kept rows are cleared, which another call can do, so use it at once.
const ParameterTableModel::Row& ParameterTableModel::RowAt(int row) const {
  auto known = _rows.find(row);
  if (known != _rows.end()) return known->second;
  if (_rows.size() >= kRowsKept) _rows.clear();
  QORBaseUnknown* node = NodeAt(row);
  ParameterSummary summary = SummarizeNode(*_product, node);
  // An instance is looked up by the parameter it refers to, so its Published cell names the
  // publication of that parameter.
  const std::string& publication =
      _publications.NameFor(*_product, summary.referenceNode ? summary.referenceNode : node);
  Row shown;
  shown.cells[IdColumn] = ToQt(summary.id);
  shown.cells[TitleColumn] = ToQt(summary.title);
  shown.valueText = ToQt(summary.value);
  // A value among authorized ones, or a list of values, says how many there are.
  QString marker;
  QString markerTip;
  // The list count is tested first and wins over the authorized count; a negative count gives no
  // marker.
  if (summary.valueMode == 2 && summary.multipleCount >= 0) {
    marker = QStringLiteral("×%1").arg(summary.multipleCount);
    markerTip = tr("Multiple values: %1").arg(summary.multipleCount);
  } else if (summary.authorizedCount >= 0) {
    marker = QStringLiteral("▾%1").arg(summary.authorizedCount);
    markerTip = tr("One of the authorized values (%1)").arg(summary.authorizedCount);
  }
  // With the value "12 mm" and three authorized values the cell reads "12 mm  ▾3", while valueText
  // stays "12 mm": the edit role hands that out, so the marker never gets into an editor.
  shown.cells[ValueColumn] = marker.isEmpty() ? shown.valueText : shown.valueText + QStringLiteral("  ") + marker;
  shown.cells[FormulaColumn] = ToQt(summary.formula);
  shown.cells[RoleColumn] = ToQt(summary.role);
  shown.cells[DescriptionColumn] = ToQt(summary.description);
  shown.cells[LimitsColumn] = ToQt(summary.limits);
  shown.cells[TolerancesColumn] = ToQt(summary.tolerances);
  shown.cells[PrecisionsColumn] = ToQt(summary.precisions);
  shown.cells[PublishedColumn] = publication.empty() ? tr("no") : tr("yes: %1").arg(ToQt(publication));
  QORBaseUnknown* holder = HolderAt(row);
  shown.cells[ObjectColumn] = holder ? ToQt(_product->PathOf(holder)) : QString();
  shown.instance = !summary.reference.empty();
  // Kept so that Refresh can find the instances of a changed parameter by comparing addresses.
  shown.reference = summary.referenceNode;
  // The description first: what the parameter is for, then where it is.
  QStringList tip;
  if (!summary.description.empty()) tip << ToQt(summary.description);
  tip << (shown.instance ? tr("%1: instance of %2").arg(ToQt(summary.path), ToQt(summary.reference))
                         : tr("%1 (%2)").arg(ToQt(summary.path), ToQt(summary.type)));
  if (!markerTip.isEmpty()) tip << markerTip;
  if (!summary.formula.empty()) {
    tip << FormulaTip(summary);
    // data() picks the icon beside the value from this. A row without a formula keeps None and
    // gets no icon, and neither does Ok.
    shown.formula = summary.formulaState == "ok"      ? Row::Formula::Ok
                    : summary.formulaState == "stale" ? Row::Formula::Stale
                                                      : Row::Formula::Marked;
  }
  // A product without formulas (most of them) has no "Uses" to look up for each row.
  if (summary.isParameter && qor::HasFormulas(*_product)) {
    // An instance asks by the path of the parameter it refers to, so its tip lists what that
    // parameter uses and what uses it.
    const std::string& path = summary.reference.empty() ? summary.path : summary.reference;
    const std::vector<std::string> uses = qor::FormulaInputs(*_product, path);
    const std::vector<std::string> usedBy = qor::FormulaReaders(*_product, path);
    if (!uses.empty()) tip << tr("Uses: %1").arg(JoinedPaths(uses));
    if (!usedBy.empty()) tip << tr("Used by: %1").arg(JoinedPaths(usedBy));
  }
  shown.toolTip = tip.join(QStringLiteral("\n"));
  return _rows.emplace(row, std::move(shown)).first->second;
}

// The kept row is erased before the signal, because a view may read the cells while it handles it
// and would get the old texts. The range test lets callers pass the -1 of RowOfNode or RowOf
// straight on.
void ParameterTableModel::RowChanged(int row) {
  if (row < 0 || row >= _rowCount) return;
  _rows.erase(row);
  emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// Works in passes: the changed parameters, the formulas around them, the publications, the
// instances, then the reorders. A row met in more than one pass is simply announced again.
void ParameterTableModel::Refresh(const qor::ProductChange& change) {
  if (!_owner && !_productWide) return;
  std::vector<QORBaseUnknown*> changed = change.ChangedParameters();
  for (QORBaseUnknown* node : changed)
    RowChanged(RowOfNode(node));
  // A formula that reads a changed value may now be marked (or no longer) though it kept its own
  // value; and what reads a changed parameter lists it in its tip.
  if (_product && qor::HasFormulas(*_product)) {
    for (QORBaseUnknown* node : changed) {
      const std::string path = _product->PathOf(node);
      for (const std::string& reader : qor::FormulaReaders(*_product, path))
        RowChanged(RowOf(reader));
      for (const std::string& input : qor::FormulaInputs(*_product, path))
        RowChanged(RowOf(input));
    }
  }
  if (change.PublicationsChanged()) {
    _publications.Clear();
    // The targets join the changed nodes after the formula pass, so they count in the instance
    // pass below, where the Published cell of an instance depends on them, but start no formula
    // lookups.
    for (QORBaseUnknown* target : change.PublicationTargets())
      changed.push_back(target);
    for (QORBaseUnknown* target : change.PublicationTargets())
      RowChanged(RowOfNode(target));
  }
  // Instances show what their parameter holds: those read already follow it.
  std::vector<int> followers;
  // The rows are collected first because RowChanged erases from _rows, which would break this
  // loop's iterator.
  for (const auto& [row, shown] : _rows) {
    if (shown.reference && std::find(changed.begin(), changed.end(), shown.reference) != changed.end())
      followers.push_back(row);
  }
  for (int row : followers)
    RowChanged(row);
  for (const qor::ProductChange::Reorder& reorder : change.Reorders()) {
    // Positions in a reorder count from the holder's first parameter. For a holder that starts at
    // row 40, moved places 2 to 4 are rows 42 to 44.
    const int first = FirstRowOf(reorder.owner);
    if (first < 0) continue;
    // Rows are places among the holder's parameters: the moved places show others now.
    for (int row = first + reorder.first; row <= first + reorder.last; ++row)
      _rows.erase(row);
    emit dataChanged(index(first + reorder.first, 0), index(first + reorder.last, ColumnCount - 1));
  }
}

// The kept tips and Published cells hold translated words, so they are built again. The rows
// themselves stay the same, so dataChanged is enough and the views keep their selection, which a
// reset would lose.
void ParameterTableModel::Retranslate() {
  ForgetRows();
  _publications.Clear();
  emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
  if (_rowCount > 0) emit dataChanged(index(0, 0), index(_rowCount - 1, ColumnCount - 1));
}

// A valid parent is a cell, and cells of a flat table have no children; Qt expects 0 for them.
int ParameterTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : _rowCount;
}

int ParameterTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant ParameterTableModel::data(const QModelIndex& index, int role) const {
  // RowAt relies on this test, since it does not check the row itself.
  if (!index.isValid() || index.row() >= _rowCount || index.column() >= ColumnCount) return QVariant();
  switch (role) {
  case Qt::DisplayRole:
    return RowAt(index.row()).cells[static_cast<std::size_t>(index.column())];
  case Qt::EditRole: {
    const Row& row = RowAt(index.row());
    // Only the value differs from its cell, by the marker; the other columns are edited from the
    // text they show.
    return index.column() == ValueColumn ? row.valueText : row.cells[static_cast<std::size_t>(index.column())];
  }
  case Qt::ToolTipRole: {
    const Row& row = RowAt(index.row());
    // A cell too narrow for its text shows it whole in its tip.
    const QString& cell = row.cells[static_cast<std::size_t>(index.column())];
    return cell.isEmpty() ? row.toolTip : row.toolTip + QStringLiteral("\n") + cell;
  }
  case Qt::FontRole: {
    if (!RowAt(index.row()).instance) return QVariant();
    QFont font;
    font.setItalic(true);
    return font;
  }
  case Qt::DecorationRole: {
    // A value its formula would change, or one it cannot compute, is marked beside the value.
    if (index.column() != ValueColumn) return QVariant();
    const Row::Formula formula = RowAt(index.row()).formula;
    if (formula == Row::Formula::Stale) return QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
    if (formula == Row::Formula::Marked) return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    return QVariant();
  }
  default:
    return QVariant();
  }
}

Qt::ItemFlags ParameterTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.isValid() && IsEditedInPlace(index.column())) flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant ParameterTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  // Rows are numbered from 1 for the reader: row 0 is headed 1.
  if (orientation == Qt::Vertical) return section + 1;
  switch (section) {
  case IdColumn:
    return tr("Id");
  case TitleColumn:
    return tr("Title");
  case ValueColumn:
    return tr("Value");
  case FormulaColumn:
    return tr("Formula");
  case RoleColumn:
    return tr("Role");
  case DescriptionColumn:
    return tr("Description");
  case LimitsColumn:
    return tr("Limits");
  case TolerancesColumn:
    return tr("Tolerances");
  case PrecisionsColumn:
    return tr("Precisions");
  case PublishedColumn:
    return tr("Published");
  case ObjectColumn:
    return tr("Object");
  default:
    return QVariant();
  }
}

} // namespace studio
