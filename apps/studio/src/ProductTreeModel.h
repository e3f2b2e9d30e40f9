// The product tree of the main window.
// Objects, their parameters and navigation instances in order, sub-objects, and the publications
// of the root: a view over the open product that reads each row when the view asks for it.
#pragma once

#include "Exchange/ParameterSummary.h"

#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>
#include <string>
#include <unordered_map>

namespace studio {

enum class TreeNodeKind { None, Object = 1, Parameter, Instance, Publications, Publication };

class ProductTreeModel : public QAbstractItemModel {
  Q_OBJECT

public:
  /// The model path of the node (for a publication: the path of the parameter it points at).
  static constexpr int PathRole = Qt::UserRole + 1;
  /// The TreeNodeKind of the node, as an int.
  static constexpr int KindRole = Qt::UserRole + 2;

  explicit ProductTreeModel(QObject* parent = nullptr);

  /// Shows `product` (borrowed; null: nothing).
  void SetProduct(const qor::Product* product);
  /// The object, parameter or navigation instance node of `path`, or an invalid index. `hint`
  /// is the row where the caller saw it last.
  QModelIndex IndexOfPath(const std::string& path, int hint = -1) const;
  QModelIndex IndexOfNode(QORBaseUnknown* node, int hint = -1) const;
  std::string PathOf(const QModelIndex& index) const;
  TreeNodeKind KindOf(const QModelIndex& index) const;
  /// The node an index shows (null for the publications and their folder).
  QORBaseUnknown* NodeOf(const QModelIndex& index) const;
  /// The folder of the root's publications, or an invalid index without a product.
  QModelIndex PublicationsIndex() const;
  /// How many of the holder's first rows show its parameters and navigation instances (its
  /// sub-objects and the publications folder follow them); 0 for a node that holds no rows.
  int ParameterRows(const QModelIndex& holder) const;

  /// Tells the views what `change` changed: the rows of the parameters it wrote (and of the
  /// navigation instances shown for them), the rows a reorder moved, and the publications.
  /// `isShown` says whether a view shows the rows of a holder (it and all above it expanded): rows
  /// it does not show are read afresh when shown, so the view is not told of them.
  void Refresh(const qor::ProductChange& change, const std::function<bool(const QModelIndex&)>& isShown);
  /// Every text may read otherwise (a new language).
  void Retranslate();

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  /// What a row shows, found from its holder (the index's internal pointer) and its row.
  struct Entry {
    TreeNodeKind kind = TreeNodeKind::None;
    QORBaseUnknown* node = nullptr; // objects, parameters and instances
    int publication = -1;           // publications, from 0
  };
  /// A row's texts, read once and kept until its node changes.
  struct Shown {
    QString text;
    QString toolTip;
    /// For a navigation instance, the parameter it stands for.
    const QORBaseUnknown* reference = nullptr;
  };

  /// What a node that holds rows holds.
  struct HolderInfo {
    bool object = false;
    /// Whether any of its parameters holds rows of its own (is an aggregation that is not empty).
    bool nestedParameters = false;
    int parameters = 0;
    int objects = 0;
    int rows = 0;
  };

  Entry EntryOf(const QModelIndex& index) const;
  /// The node's rows, or null for a node that holds none.
  const HolderInfo* InfoOf(QORBaseUnknown* holder) const;
  static TreeNodeKind ParameterKind(QORBaseUnknown* node);
  /// The holder's rows: its child parameters, then (for objects) its sub-objects, then (for the
  /// root) the publications folder.
  int RowsOf(QORBaseUnknown* holder) const;
  int RowsOf(const Entry& entry) const;
  /// The row of a node that holds rows, within its own holder.
  int RowOfHolder(QORBaseUnknown* holder) const;
  int DepthOf(QORBaseUnknown* node) const;
  const Shown& ShownFor(const Entry& entry) const;
  QModelIndex IndexOfEntry(QORBaseUnknown* node, int hint) const;
  /// Tells the views that the owner's rows of `reorder` moved, each held index following its node.
  void MoveRows(const qor::ProductChange& change, const qor::ProductChange::Reorder& reorder);
  void ForgetShown();

  const qor::Product* _product = nullptr;
  QORBaseUnknown* _root = nullptr;
  /// The rows of the publications folder the views were told of.
  int _publicationRows = 0;
  mutable zundrel::PublicationIndex _publications;
  /// Rows of the nodes that hold rows (objects, aggregations): few, and asked for often.
  mutable std::unordered_map<const QORBaseUnknown*, int> _holderRows;
  mutable std::unordered_map<const QORBaseUnknown*, HolderInfo> _holders;
  mutable std::unordered_map<const QORBaseUnknown*, Shown> _shown;
  mutable std::unordered_map<int, Shown> _shownPublications;
  QIcon _objectIcon;
  QIcon _parameterIcon;
  QIcon _instanceIcon;
  QIcon _folderIcon;
  QIcon _publicationIcon;
};

} // namespace studio
