// The product tree of the main window.
#include "ProductTreeModel.h"

#include "Framework/QORExtensions.h"
#include "Parameters/QORPublications.h"
#include "Platform/ProductTree.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>

namespace studio {

using zundrel::NodeDisplayName;
using zundrel::ParameterSummary;
using zundrel::SummarizeNode;

namespace {

QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

// An id "L" with the title "Length" and the value "12 mm" reads "L (Length) = 12 mm". A title that
// is empty or equal to the id is left out. For an instance the text ends with an arrow and the
// path referred to, and the value is not shown.
QString ParameterText(const ParameterSummary& summary) {
  QString name = ToQt(summary.id);
  if (!summary.title.empty() && summary.title != summary.id) name += QStringLiteral(" (%1)").arg(ToQt(summary.title));
  if (!summary.reference.empty()) return name + QStringLiteral(" \u2192 ") + ToQt(summary.reference);
  if (summary.value.empty()) return name;
  return name + QStringLiteral(" = ") + ToQt(summary.value);
}

// Aggregations hold parameters of their own; deeper nesting than this is not shown.
constexpr int kMaxParameterDepth = 8;

// The holder of the publications' rows: no node of the product has this address.
const char kPublicationsHolder = 0;
// The tag is there to be compared, not followed: it points to a char, so code that takes a node
// from an index must rule the tag out before it casts the pointer. The const_cast only fits it to
// the pointer an index carries.
void* PublicationsTag() {
  return const_cast<char*>(&kPublicationsHolder);
}

// Shown texts kept at most: about the rows of a few screens. Past that they are read again.
constexpr std::size_t kShownKept = 4096;

} // namespace

// The icons are taken once from the application's style, so data() can hand them out for each row
// without asking the style again.
ProductTreeModel::ProductTreeModel(QObject* parent) : QAbstractItemModel(parent) {
  QStyle* style = QApplication::style();
  _objectIcon = style->standardIcon(QStyle::SP_DirIcon);
  _parameterIcon = style->standardIcon(QStyle::SP_FileIcon);
  _instanceIcon = style->standardIcon(QStyle::SP_FileLinkIcon);
  _folderIcon = style->standardIcon(QStyle::SP_DirLinkIcon);
  _publicationIcon = style->standardIcon(QStyle::SP_ArrowRight);
}

// The caches are keyed by node address or by publication row, and neither means anything for
// another product, so they are emptied within the reset. _publicationRows is the number of rows
// the views have been told of; Refresh later compares it with what the product holds.
void ProductTreeModel::SetProduct(const qor::Product* product) {
  beginResetModel();
  _product = product;
  _root = product ? product->GetRoot() : nullptr;
  _publicationRows = 0;
  if (_root) {
    PLMIPublications_var holder(_root);
    _publicationRows = holder ? holder->GetPublicationCount() : 0;
  }
  _holderRows.clear();
  _holders.clear();
  _publications.Clear();
  ForgetShown();
  endResetModel();
}

// Drops texts only. The counts in _holders and the places in _holderRows stay, as they do not
// depend on wording.
void ProductTreeModel::ForgetShown() {
  _shown.clear();
  _shownPublications.clear();
}

// ---- Rows ----

int ProductTreeModel::DepthOf(QORBaseUnknown* node) const {
  // Counts the aggregations between the node and the nearest object above it: 0 for a parameter
  // held by an object, 1 for one inside an aggregation of that object.
  int depth = 0;
  for (QORBaseUnknown* owner = qor::tree::OwnerOf(node); owner && !qor::tree::IsObject(owner);
       owner = qor::tree::OwnerOf(owner))
    ++depth;
  return depth;
}

// Counts a holder's children once and keeps the answer until SetProduct; Refresh does not drop it,
// so a change that adds or removes parameters or objects needs SetProduct. Null means that the
// node holds no rows.
const ProductTreeModel::HolderInfo* ProductTreeModel::InfoOf(QORBaseUnknown* holder) const {
  if (!holder) return nullptr;
  auto known = _holders.find(holder);
  if (known != _holders.end()) return &known->second;
  HolderInfo info;
  info.parameters = qor::tree::CountChildParameters(holder);
  info.object = qor::tree::IsObject(holder);
  // Most nodes hold nothing: only those that hold rows are kept (objects and aggregations).
  if (!info.object && info.parameters == 0) return nullptr;
  info.nestedParameters = qor::tree::HasNestedParameters(holder);
  if (info.object) {
    info.objects = qor::tree::CountChildObjects(holder);
    // The root has one row more, its last, for the publications. With 5 parameters and 2 objects
    // it has 8 rows: 0 to 4 are parameters, 5 and 6 objects, 7 the publications. EntryOf,
    // RowOfHolder and PublicationsIndex rely on this order.
    info.rows = info.parameters + info.objects + (holder == _root ? 1 : 0);
  } else {
    // An aggregation's parameters, within the depth shown.
    info.rows = DepthOf(holder) >= kMaxParameterDepth ? 0 : info.parameters;
  }
  return &_holders.emplace(holder, info).first->second;
}

int ProductTreeModel::RowsOf(QORBaseUnknown* holder) const {
  const HolderInfo* info = InfoOf(holder);
  return info ? info->rows : 0;
}

int ProductTreeModel::RowsOf(const Entry& entry) const {
  // A view asks this of every row it lays out, all the root's parameters among them: a parameter
  // holds rows only as an aggregation, which tells itself by its children alone.
  if (entry.kind == TreeNodeKind::Parameter && qor::tree::CountChildParameters(entry.node) == 0) return 0;
  return RowsOf(entry.node);
}

// EntryOf reports both kinds as Parameter; KindOf and data() call this to tell an instance by the
// interface it offers.
TreeNodeKind ProductTreeModel::ParameterKind(QORBaseUnknown* node) {
  return QORIPLMNavInstance_var(node) ? TreeNodeKind::Instance : TreeNodeKind::Parameter;
}

// Gives the row of an object or aggregation within its own owner, which parent() needs. Objects
// come after the parameters: under an owner with 5 parameters, the second object has position 1
// and row 6. The place is kept, so whatever moves a holder must erase it here, as Refresh does; a
// failed lookup is not kept.
int ProductTreeModel::RowOfHolder(QORBaseUnknown* holder) const {
  if (holder == _root) return 0;
  auto known = _holderRows.find(holder);
  if (known != _holderRows.end()) return known->second;
  QORBaseUnknown* owner = qor::tree::OwnerOf(holder);
  int position = qor::tree::PositionInOwner(holder);
  if (position < 0) return -1;
  int row = qor::tree::IsObject(holder) ? qor::tree::CountChildParameters(owner) + position : position;
  _holderRows.emplace(holder, row);
  return row;
}

// Finds what an index stands for. Its internal pointer is the holder of the row, not the node of
// the row: null for the root's own row, the tag for a publication, otherwise the object or
// aggregation whose child it is. The node then follows from the row number. A row out of range
// gives an empty entry.
ProductTreeModel::Entry ProductTreeModel::EntryOf(const QModelIndex& index) const {
  Entry entry;
  if (!index.isValid() || !_root) return entry;
  void* holderPointer = index.internalPointer();
  const int row = index.row();
  if (!holderPointer) return row == 0 ? Entry{TreeNodeKind::Object, _root, -1} : entry;
  if (holderPointer == PublicationsTag()) {
    return row < _publicationRows ? Entry{TreeNodeKind::Publication, nullptr, row} : entry;
  }
  auto* holder = static_cast<QORBaseUnknown*>(holderPointer);
  const HolderInfo* info = InfoOf(holder);
  if (!info) return entry;
  // Parameters and instances are told apart only when asked (KindOf, data): the views walk
  // many rows only for their places.
  if (row < info->parameters) return Entry{TreeNodeKind::Parameter, qor::tree::ChildParameterAt(holder, row), -1};
  if (!info->object) return entry;
  if (row < info->parameters + info->objects) {
    return Entry{TreeNodeKind::Object, qor::tree::ChildObjectAt(holder, row - info->parameters), -1};
  }
  if (holder == _root && row == info->parameters + info->objects) return Entry{TreeNodeKind::Publications, nullptr, -1};
  return entry;
}

// The new index carries the parent's node as its holder, the form EntryOf reads back. The
// publications folder has no node, so it is handled before the test on holder.node, which then
// turns away publications, as they have no children.
QModelIndex ProductTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0 || !_root) return QModelIndex();
  if (!parent.isValid()) return row == 0 ? createIndex(0, 0, nullptr) : QModelIndex();
  Entry holder = EntryOf(parent);
  if (holder.kind == TreeNodeKind::Publications) {
    return row < _publicationRows ? createIndex(row, 0, PublicationsTag()) : QModelIndex();
  }
  if (!holder.node || row >= RowsOf(holder)) return QModelIndex();
  return createIndex(row, 0, holder.node);
}

// Has to give the same row and pointer that index() gave for the parent, or the views would take
// them for two different items. So the root is built with a null pointer, and any other holder
// with its owner.
QModelIndex ProductTreeModel::parent(const QModelIndex& index) const {
  if (!index.isValid() || !index.internalPointer()) return QModelIndex();
  if (index.internalPointer() == PublicationsTag()) return PublicationsIndex();
  auto* holder = static_cast<QORBaseUnknown*>(index.internalPointer());
  if (holder == _root) return createIndex(0, 0, nullptr);
  int row = RowOfHolder(holder);
  return row < 0 ? QModelIndex() : createIndex(row, 0, qor::tree::OwnerOf(holder));
}

QModelIndex ProductTreeModel::PublicationsIndex() const {
  if (!_root) return QModelIndex();
  // The folder is the last of the root's rows, the one InfoOf adds for it.
  return createIndex(RowsOf(_root) - 1, 0, _root);
}

// Parameters come first under a holder, so the result is also the row where its objects begin. It
// is 0 for the publications folder and for an aggregation too deep to show its parameters.
int ProductTreeModel::ParameterRows(const QModelIndex& holder) const {
  const Entry entry = EntryOf(holder);
  const HolderInfo* info = entry.node && RowsOf(entry) > 0 ? InfoOf(entry.node) : nullptr;
  return info ? std::min(info->parameters, info->rows) : 0;
}

// The invalid index has one child, the root. The publications are counted by _publicationRows and
// not by asking the product, because the number may change for the views only between the begin
// and end calls in Refresh.
int ProductTreeModel::rowCount(const QModelIndex& parent) const {
  if (!_root) return 0;
  if (!parent.isValid()) return 1;
  Entry entry = EntryOf(parent);
  if (entry.kind == TreeNodeKind::Publications) return _publicationRows;
  return entry.node ? RowsOf(entry) : 0;
}

int ProductTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

bool ProductTreeModel::hasChildren(const QModelIndex& parent) const {
  // Asked of every row a view lays out, all the root's parameters among them: the parameters of
  // a holder whose parameters hold none answer without being looked at.
  void* holder = parent.internalPointer();
  // The root's own row has a null pointer and a publication has the tag; neither points to a
  // holder, so both go on to rowCount.
  if (holder && holder != PublicationsTag()) {
    const HolderInfo* info = InfoOf(static_cast<QORBaseUnknown*>(holder));
    if (info && !info->nestedParameters && parent.row() < info->parameters) return false;
  }
  return rowCount(parent) > 0;
}

// ---- Texts ----

const ProductTreeModel::Shown& ProductTreeModel::ShownFor(const Entry& entry) const {
  // A publication has no node of its own, so its texts are kept by its place; other rows are kept
  // by node. The reference returned lasts until the entry is erased or its cache is emptied, so
  // callers copy the text they need.
  if (entry.kind == TreeNodeKind::Publication) {
    auto known = _shownPublications.find(entry.publication);
    if (known != _shownPublications.end()) return known->second;
    if (_shownPublications.size() >= kShownKept) _shownPublications.clear();
    Shown shown;
    PLMIPublications_var holder(_root);
    PLMIPublication_var publication;
    // GetPublication counts from 1, so row 0 asks for publication 1. If it fails, the row is kept
    // with empty texts; if only the target is missing, the name and the arrow are shown without a
    // path.
    if (holder && SUCCEEDED(holder->GetPublication(entry.publication + 1, publication)) && publication) {
      QORUnicodeString name;
      publication->GetPublicationName(name);
      QORBaseUnknown_var target;
      std::string targetPath;
      if (SUCCEEDED(publication->GetPublishedObject(target)) && target) targetPath = _product->PathOf(target.get());
      shown.text = ToQt(name.Utf8()) + QStringLiteral(" \u2192 ") + ToQt(targetPath);
      shown.toolTip = ToQt(targetPath);
    }
    return _shownPublications.emplace(entry.publication, std::move(shown)).first->second;
  }
  auto known = _shown.find(entry.node);
  if (known != _shown.end()) return known->second;
  if (_shown.size() >= kShownKept) _shown.clear();
  Shown shown;
  shown.toolTip = ToQt(_product->PathOf(entry.node));
  if (entry.kind == TreeNodeKind::Object) {
    shown.text = ToQt(NodeDisplayName(entry.node));
  } else {
    ParameterSummary summary = SummarizeNode(*_product, entry.node);
    shown.text = ParameterText(summary);
    // Lets Refresh find the rows of a changed parameter's instances.
    shown.reference = summary.referenceNode;
  }
  return _shown.emplace(entry.node, std::move(shown)).first->second;
}

QVariant ProductTreeModel::data(const QModelIndex& index, int role) const {
  Entry entry = EntryOf(index);
  if (entry.kind == TreeNodeKind::None) return QVariant();
  if (entry.kind == TreeNodeKind::Parameter) entry.kind = ParameterKind(entry.node);
  switch (role) {
  case Qt::DisplayRole:
    // The folder must be answered before ShownFor, which would look for a node that it does not
    // have. The same holds for its tip below.
    if (entry.kind == TreeNodeKind::Publications) return tr("Publications");
    return ShownFor(entry).text;
  case Qt::ToolTipRole:
    if (entry.kind == TreeNodeKind::Publications) return QVariant();
    return ShownFor(entry).toolTip;
  case Qt::DecorationRole:
    switch (entry.kind) {
    case TreeNodeKind::Object:
      return _objectIcon;
    case TreeNodeKind::Parameter:
      return _parameterIcon;
    case TreeNodeKind::Instance:
      return _instanceIcon;
    case TreeNodeKind::Publications:
      return _folderIcon;
    case TreeNodeKind::Publication:
      return _publicationIcon;
    case TreeNodeKind::None:
      break;
    }
    return QVariant();
  case PathRole:
    return ToQt(PathOf(index));
  case KindRole:
    return static_cast<int>(entry.kind);
  default:
    return QVariant();
  }
}

QVariant ProductTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  return tr("Product");
}

// ---- Nodes and paths ----

QORBaseUnknown* ProductTreeModel::NodeOf(const QModelIndex& index) const {
  return EntryOf(index).node;
}

TreeNodeKind ProductTreeModel::KindOf(const QModelIndex& index) const {
  Entry entry = EntryOf(index);
  return entry.kind == TreeNodeKind::Parameter ? ParameterKind(entry.node) : entry.kind;
}

// For a publication this is the path of the object it publishes, read from the product each time
// and not from the kept texts. The folder, and a publication whose target cannot be had, give "".
std::string ProductTreeModel::PathOf(const QModelIndex& index) const {
  Entry entry = EntryOf(index);
  if (entry.node) return _product->PathOf(entry.node);
  if (entry.kind != TreeNodeKind::Publication) return std::string();
  PLMIPublications_var holder(_root);
  PLMIPublication_var publication;
  QORBaseUnknown_var target;
  if (!holder || FAILED(holder->GetPublication(entry.publication + 1, publication)) || !publication) return {};
  if (FAILED(publication->GetPublishedObject(target)) || !target) return {};
  return _product->PathOf(target.get());
}

// The reverse of EntryOf: from a node to its holder and row. A holder that shows no rows, such as
// an aggregation past the depth limit, makes the node unreachable and the index invalid. Objects
// go through RowOfHolder, which adds the parameters that stand before them.
QModelIndex ProductTreeModel::IndexOfEntry(QORBaseUnknown* node, int hint) const {
  if (!node || !_root) return QModelIndex();
  if (node == _root) return createIndex(0, 0, nullptr);
  QORBaseUnknown* holder = qor::tree::OwnerOf(node);
  if (!holder || RowsOf(holder) == 0) return QModelIndex();
  if (qor::tree::IsObject(node)) return createIndex(RowOfHolder(node), 0, holder);
  const int row = qor::tree::PositionInOwner(node, hint);
  return row < 0 ? QModelIndex() : createIndex(row, 0, holder);
}

// IndexOfEntry compares addresses, so the pointer is first exchanged for the one GetImpl gives.
QModelIndex ProductTreeModel::IndexOfNode(QORBaseUnknown* node, int hint) const {
  return node ? IndexOfEntry(node->GetImpl(), hint) : QModelIndex();
}

QModelIndex ProductTreeModel::IndexOfPath(const std::string& path, int hint) const {
  return _product ? IndexOfNode(_product->Find(path), hint) : QModelIndex();
}

// ---- Changes ----

void ProductTreeModel::Refresh(const qor::ProductChange& change,
                               const std::function<bool(const QModelIndex&)>& isShown) {
  if (!_product) return;
  // Only rows whose parent is on view, as the caller's isShown tells, are announced. The kept
  // texts are erased in either case, so a row unfolded later is read afresh.
  auto tell = [&](const QModelIndex& first, const QModelIndex& last) {
    if (first.isValid() && isShown(first.parent())) emit dataChanged(first, last);
  };
  std::vector<QORBaseUnknown*> changed = change.ChangedParameters();
  for (QORBaseUnknown* node : changed) {
    _shown.erase(node);
    QModelIndex shown = IndexOfEntry(node, -1);
    tell(shown, shown);
  }
  // Instances show the value of their parameter: those on view follow it.
  std::vector<const QORBaseUnknown*> followers;
  // Collected first, as erasing from _shown within this loop would break its iterator.
  for (const auto& [node, shown] : _shown) {
    if (shown.reference && std::find(changed.begin(), changed.end(), shown.reference) != changed.end())
      followers.push_back(node);
  }
  for (const QORBaseUnknown* node : followers) {
    _shown.erase(node);
    QModelIndex shown = IndexOfEntry(const_cast<QORBaseUnknown*>(node), -1);
    tell(shown, shown);
  }

  for (const qor::ProductChange::Reorder& reorder : change.Reorders()) {
    // Rows are places among the owner's children: the moved places show other nodes now.
    for (int position = reorder.first; position <= reorder.last; ++position) {
      // The product already has its new order. A reorder moves the same nodes within its range, so
      // the nodes now found there are the ones whose kept places are outdated. Those must go
      // before a view is told: parent() would otherwise put the children of a moved aggregation
      // under its old row.
      QORBaseUnknown* moved = qor::tree::ChildParameterAt(reorder.owner, position);
      _shown.erase(moved);
      _holderRows.erase(moved);
    }
    QModelIndex owner = IndexOfEntry(reorder.owner, -1);
    // An owner without an index has no rows on view to announce.
    if (!owner.isValid() && reorder.owner != _root) continue;
    if (!owner.isValid()) owner = createIndex(0, 0, nullptr);
    // Rows that hold rows carry what a view knows of them (unfolded, their own rows): they move.
    if (qor::tree::HasNestedParameters(reorder.owner)) {
      MoveRows(change, reorder);
      continue;
    }
    tell(index(reorder.first, 0, owner), index(reorder.last, 0, owner));
  }

  if (change.PublicationsChanged()) {
    _publications.Clear();
    _shownPublications.clear();
    // The publications as they are now: an undo leaves those the change found, not those it left.
    PLMIPublications_var holder(_root);
    const int now = holder ? holder->GetPublicationCount() : 0;
    const QModelIndex folder = PublicationsIndex();
    // If the views know 3 rows and the product now has 5, rows 3 and 4 are inserted; if it has 2,
    // row 2 is removed. The count changes between begin and end because rowCount answers from it.
    if (now > _publicationRows) {
      beginInsertRows(folder, _publicationRows, now - 1);
      _publicationRows = now;
      endInsertRows();
    } else if (now < _publicationRows) {
      beginRemoveRows(folder, now, _publicationRows - 1);
      _publicationRows = now;
      endRemoveRows();
    }
    // Names and targets may have shifted among the rows that remain, so all of them are read
    // again.
    if (_publicationRows > 0) emit dataChanged(index(0, 0, folder), index(_publicationRows - 1, 0, folder));
  }
}

// Moves the persistent indexes of the reordered rows to where their nodes are now, so that what is
// unfolded or selected stays with its node and not with its place.
void ProductTreeModel::MoveRows(const qor::ProductChange& change, const qor::ProductChange::Reorder& reorder) {
  using Side = qor::ProductChange::Side;
  // The view shows the order the product held before this refresh: the one the work left when it
  // was undone (the product holds the order it found), else the one it found.
  std::vector<QORBaseUnknown*> shown = change.ReorderedChildren(reorder, Side::Before);
  const std::vector<QORBaseUnknown*> left = change.ReorderedChildren(reorder, Side::After);
  // If the order found was A B C and the one left is B C A, then a product with B in the first
  // place has had the work done and the view shows A B C. With A there the work was undone and the
  // view shows B C A. This counts on the first place of the range differing between the two
  // orders.
  if (!left.empty() && qor::tree::ChildParameterAt(reorder.owner, reorder.first) != left.front()) shown = left;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  for (const QModelIndex& held : persistentIndexList()) {
    // Indexes below a moved aggregation need no change: they carry that aggregation as their
    // holder and keep their row in it, and parent() works out its new place.
    if (held.internalPointer() != reorder.owner || held.row() < reorder.first || held.row() > reorder.last) continue;
    // For a reorder of places 2 to 4, an index held at row 3 stands for shown[1]. If that node is
    // now at position 4, the index moves to row 4.
    const std::size_t place = static_cast<std::size_t>(held.row() - reorder.first);
    if (place >= shown.size()) continue;
    const int row = qor::tree::PositionInOwner(shown[place], held.row());
    if (row >= 0) changePersistentIndex(held, createIndex(row, 0, reorder.owner));
  }
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ProductTreeModel::Retranslate() {
  ForgetShown();
  emit headerDataChanged(Qt::Horizontal, 0, 0);
  // Every row may read otherwise, and a view lays out only what it shows: a layout change asks
  // it for what it shows again without losing what is expanded or selected.
  emit layoutAboutToBeChanged();
  emit layoutChanged();
}

} // namespace studio
