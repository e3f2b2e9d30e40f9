// The product tree of the main window.
// Objects, their parameters and navigation instances in order, sub-objects, and the publications
// of the root.
#pragma once

#include "Platform/ProductModel.h"

#include <QStandardItemModel>

#include <string>

namespace studio {

enum class TreeNodeKind { Object = 1, Parameter, Instance, Publications, Publication };

class ProductTreeModel : public QStandardItemModel {
  Q_OBJECT

public:
  /// The model path of the node (for a publication: the path of the parameter it points at).
  static constexpr int PathRole = Qt::UserRole + 1;
  /// The TreeNodeKind of the node, as an int.
  static constexpr int KindRole = Qt::UserRole + 2;

  explicit ProductTreeModel(QObject* parent = nullptr);

  /// Shows `product` (null: nothing).
  void Rebuild(const qor::Product* product);
  /// The object or parameter node of `path`, or an invalid index.
  QModelIndex IndexOfPath(const std::string& path) const;
  static std::string PathOf(const QModelIndex& index);
  static TreeNodeKind KindOf(const QModelIndex& index);

private:
  void AddParameters(const qor::Product& product, const std::string& ownerPath, QStandardItem& owner, int depth);
  void AddPublications(const qor::Product& product, QStandardItem& root);
};

} // namespace studio
