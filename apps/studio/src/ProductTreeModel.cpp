// The product tree of the main window.
#include "ProductTreeModel.h"

#include "ParameterSummary.h"
#include "StudioSession.h"

#include <QApplication>
#include <QStyle>

#include <map>

namespace studio {

namespace {

QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

QStandardItem* MakeItem(const QString& text, const std::string& path, TreeNodeKind kind, QStyle::StandardPixmap icon) {
  auto* item = new QStandardItem(QApplication::style()->standardIcon(icon), text);
  item->setEditable(false);
  item->setData(ToQt(path), ProductTreeModel::PathRole);
  item->setData(static_cast<int>(kind), ProductTreeModel::KindRole);
  item->setToolTip(ToQt(path));
  return item;
}

QString ParameterText(const ParameterSummary& summary) {
  QString name = ToQt(summary.id);
  if (!summary.title.empty() && summary.title != summary.id) name += QStringLiteral(" (%1)").arg(ToQt(summary.title));
  if (!summary.reference.empty()) return name + QStringLiteral(" \u2192 ") + ToQt(summary.reference);
  if (summary.value.empty()) return name;
  return name + QStringLiteral(" = ") + ToQt(summary.value);
}

// Aggregations hold parameters of their own; deeper nesting than this is not shown.
constexpr int kMaxParameterDepth = 8;

} // namespace

ProductTreeModel::ProductTreeModel(QObject* parent) : QStandardItemModel(parent) {}

std::string ProductTreeModel::PathOf(const QModelIndex& index) {
  return index.data(PathRole).toString().toStdString();
}

TreeNodeKind ProductTreeModel::KindOf(const QModelIndex& index) {
  return static_cast<TreeNodeKind>(index.data(KindRole).toInt());
}

void ProductTreeModel::AddParameters(const qor::Product& product, const std::string& ownerPath, QStandardItem& owner,
                                     int depth) {
  if (depth > kMaxParameterDepth) return;
  for (const std::string& id : product.ChildParameterIds(ownerPath)) {
    std::string path = ownerPath + "/" + id;
    ParameterSummary summary = SummarizeParameter(product, path);
    bool instance = !summary.reference.empty();
    QStandardItem* item =
        MakeItem(ParameterText(summary), path, instance ? TreeNodeKind::Instance : TreeNodeKind::Parameter,
                 instance ? QStyle::SP_FileLinkIcon : QStyle::SP_FileIcon);
    owner.appendRow(item);
    if (!instance) AddParameters(product, path, *item, depth + 1);
  }
}

void ProductTreeModel::AddPublications(const qor::Product& product, QStandardItem& root) {
  std::vector<PublicationSummary> publications = ListPublications(product);
  if (publications.empty()) return;
  QStandardItem* folder =
      MakeItem(tr("Publications"), std::string(), TreeNodeKind::Publications, QStyle::SP_DirLinkIcon);
  root.appendRow(folder);
  for (const PublicationSummary& publication : publications) {
    QString text = ToQt(publication.name) + QStringLiteral(" \u2192 ") + ToQt(publication.targetPath);
    folder->appendRow(MakeItem(text, publication.targetPath, TreeNodeKind::Publication, QStyle::SP_ArrowRight));
  }
}

void ProductTreeModel::Rebuild(const qor::Product* product) {
  clear();
  setHorizontalHeaderLabels({tr("Product")});
  if (!product) return;
  std::map<std::string, QStandardItem*> objects;
  for (const std::string& path : product->ObjectPaths()) {
    QStandardItem* item =
        MakeItem(ToQt(ObjectDisplayName(*product, path)), path, TreeNodeKind::Object, QStyle::SP_DirIcon);
    AddParameters(*product, path, *item, 0);
    auto owner = objects.find(OwnerPath(path));
    if (owner == objects.end()) {
      appendRow(item);
    } else {
      owner->second->appendRow(item);
    }
    objects[path] = item;
  }
  if (QStandardItem* root = item(0)) AddPublications(*product, *root);
}

QModelIndex ProductTreeModel::IndexOfPath(const std::string& path) const {
  QModelIndexList found = match(index(0, 0), PathRole, ToQt(path), 1, Qt::MatchExactly | Qt::MatchRecursive);
  for (const QModelIndex& index : found) {
    if (KindOf(index) != TreeNodeKind::Publication) return index;
  }
  return QModelIndex();
}

} // namespace studio
