// The comparison's rows, made from the difference of the two states, and the dialog that shows them.
#include "CompareDialog.h"

#include "Platform/ProductCompare.h"

#include <QBrush>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <unordered_map>
#include <unordered_set>

namespace studio {

namespace {

// Turns the difference of two product states into table rows and shows them in a dialog. The
// model's constructor does the comparing once and fills _all, which stays fixed from then on; Show
// picks the rows to display and keeps pointers to them in _shown. Views read through _shown, so
// switching the filter compares nothing again. The dialog builds the model first, because its
// summary needs the count of differences, and connects the check box to the filter.
QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

// Keeps the ids in the order given, since for an order difference the sequence is what the row has
// to show.
QString Ids(const std::vector<std::string>& ids) {
  QStringList list;
  for (const std::string& id : ids)
    list << ToQt(id);
  return list.join(QStringLiteral(", "));
}

QString Publications(const std::vector<qor::PublicationState>& publications) {
  QStringList list;
  // The two-argument arg() fills both places in one pass, so a publication name that itself
  // contains "%2" is left as it is.
  for (const qor::PublicationState& publication : publications)
    list << QStringLiteral("%1 \u2192 %2").arg(ToQt(publication.name), ToQt(publication.target));
  return list.join(QStringLiteral(", "));
}

/// The value of an entry as the comparison shows it ("120 mm"), "none" when it has none.
std::string ShownValue(const qor::NodeState& node) {
  // Compared with an empty entry, the node's own fields come out as differences, which gives the
  // value already formatted for display in shownAfter.
  for (const qor::FieldDifference& field : qor::CompareEntries(node.kind, "{}", node.entry))
    if (field.field == "value") return field.shownAfter;
  return "none";
}

} // namespace

CompareModel::CompareModel(const qor::ProductState& mine, const qor::ProductState& other, QString thisName,
                           QString otherName, QObject* parent)
    : QAbstractTableModel(parent), _thisName(std::move(thisName)), _otherName(std::move(otherName)) {
  const qor::ProductDifference difference = qor::CompareStates(mine, other);
  // The keys and pointers here refer to what `difference` holds, so it must stay alive and
  // unchanged until the rows are made.
  std::unordered_map<std::string_view, const qor::NodeDifference*> changed;
  for (const qor::NodeDifference& node : difference.changed)
    changed.emplace(node.path, &node);
  std::unordered_set<std::string_view> removed;
  for (const qor::NodePresence& node : difference.removed)
    removed.insert(node.path);
  const QString none = tr("none");
  // Walking this product's nodes gives the rows its order. Each node takes one branch: removed,
  // changed, or unchanged.
  for (const qor::NodeState& node : mine.Nodes()) {
    const QString path = ToQt(node.path);
    const QString kind = ToQt(std::string(qor::NodeKindName(node.kind)));
    if (removed.count(node.path)) {
      // The node exists only on this side: its kind stands under this product and "none" under the
      // other.
      _all.push_back({path, QString(), kind, none, true});
    } else if (auto found = changed.find(node.path); found != changed.end()) {
      // One row per differing field: a node with two of them gives two rows, and no row for a
      // value that did not change.
      for (const qor::FieldDifference& field : found->second->fields)
        _all.push_back({path, ToQt(field.field), ToQt(field.shownBefore), ToQt(field.shownAfter), true});
    } else if (node.kind != qor::NodeKind::Object) {
      // The node is neither removed nor changed, so one text serves both sides. Unchanged objects
      // get no row.
      const QString value = ToQt(ShownValue(node));
      _all.push_back({path, QStringLiteral("value"), value, value, false});
    }
  }
  // Added nodes are absent from mine.Nodes(), so the walk above could not place them; they follow
  // it.
  for (const qor::NodePresence& node : difference.added)
    _all.push_back({ToQt(node.path), QString(), none, ToQt(std::string(qor::NodeKindName(node.kind))), true});
  for (const qor::OrderDifference& order : difference.orders)
    _all.push_back({ToQt(order.owner), ToQt(order.field), Ids(order.before), Ids(order.after), true});
  // Publications are shown on the root's path, which is left empty when this product has no root.
  if (difference.publications)
    _all.push_back({mine.Root() ? ToQt(mine.Root()->path) : QString(), QStringLiteral("publications"),
                    Publications(difference.publications->before), Publications(difference.publications->after), true});
  for (const qor::FieldDifference& field : difference.settings)
    _all.push_back({tr("settings"), ToQt(field.field), ToQt(field.shownBefore), ToQt(field.shownAfter), true});
  for (const Row& row : _all)
    _differences += row.changed ? 1 : 0;
  // Must come after the last push_back: _shown points into _all, and growing the vector could move
  // its rows.
  Show();
}

void CompareModel::SetDifferencesOnly(bool only) {
  // A reset makes views drop their selection, so none is done when nothing changes.
  if (only == _differencesOnly) return;
  _differencesOnly = only;
  Show();
}

void CompareModel::Show() {
  // The reset brackets the whole rebuild, so views do not use old indexes against the new list.
  // With rows changed, same, changed, the filter leaves two pointers and without it there are
  // three.
  beginResetModel();
  _shown.clear();
  for (const Row& row : _all)
    if (row.changed || !_differencesOnly) _shown.push_back(&row);
  endResetModel();
}

int CompareModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a flat table have no children.
  return parent.isValid() ? 0 : static_cast<int>(_shown.size());
}

int CompareModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant CompareModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& row = *_shown[static_cast<std::size_t>(index.row())];
  // Only the two value columns are ever marked; path and field cells stay plain even in a row that
  // differs.
  const bool side = index.column() == ThisColumn || index.column() == OtherColumn;
  switch (role) {
  case Qt::DisplayRole:
  // The tool tip repeats the cell's text, so that one cut off by a narrow column can still be read
  // whole.
  case Qt::ToolTipRole:
    switch (index.column()) {
    case PathColumn:
      return row.path;
    case FieldColumn:
      return row.field;
    case ThisColumn:
      return row.mine;
    default:
      return row.other;
    }
  case kChangedRole:
    return side && row.changed;
  case Qt::BackgroundRole:
    // A warm mark that reads on light and dark palettes alike.
    if (side && row.changed) return QBrush(QColor(255, 200, 90, 110));
    return {};
  case Qt::FontRole:
    if (side && row.changed) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    return {};
  default:
    return {};
  }
}

QVariant CompareModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
  case PathColumn:
    return tr("Path");
  case FieldColumn:
    return tr("Field");
  case ThisColumn:
    return _thisName;
  default:
    return _otherName;
  }
}

CompareDialog::CompareDialog(const qor::ProductState& mine, const qor::ProductState& other, const QString& thisName,
                             const QString& otherName, QWidget* parent)
    : QDialog(parent) {
  setObjectName("CompareDialog");
  setWindowTitle(tr("Compare %1 with %2").arg(thisName, otherName));
  _model = new CompareModel(mine, other, thisName, otherName, this);
  // The count is of rows, so an added or removed node counts as one. It does not depend on the
  // filter.
  _summary =
      new QLabel(_model->DifferenceCount() == 0 ? tr("The two are the same.")
                                                : tr("%n field(s) differ, marked.", nullptr, _model->DifferenceCount()),
                 this);
  _differencesOnly = new QCheckBox(tr("&Differences only"), this);
  _differencesOnly->setObjectName("DifferencesOnly");
  // The box starts unticked and the model starts with every row shown, so the two agree without a
  // first call.
  connect(_differencesOnly, &QCheckBox::toggled, _model, &CompareModel::SetDifferencesOnly);
  _table = new QTableView(this);
  _table->setObjectName("CompareTable");
  _table->setModel(_model);
  _table->setSelectionBehavior(QAbstractItemView::SelectRows);
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->verticalHeader()->hide();
  _table->horizontalHeader()->setStretchLastSection(true);
  // Needs the model set, as the widths are measured from its contents. It runs once; filtering
  // later keeps the widths.
  _table->resizeColumnsToContents();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close has the reject role in Qt, so the button box emits rejected for it, not accepted.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(_summary);
  layout->addWidget(_differencesOnly);
  layout->addWidget(_table);
  layout->addWidget(buttons);
  resize(900, 600);
}

} // namespace studio
