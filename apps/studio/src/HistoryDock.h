// The dock that lists the revisions of the selected parameter (time, author, command, and each
// field from old to new) and reverts the one chosen.
#pragma once

#include <QDockWidget>

#include <string>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace qor {
class RepositoryProduct;
}

namespace studio {

class HistoryDock : public QDockWidget {
  Q_OBJECT

public:
  explicit HistoryDock(QWidget* parent = nullptr);

  /// Lists the revisions of the parameter at `path` as the repository of `product` holds them
  /// (borrowed, may be null: then the dock says that the product is in no repository).
  void ShowHistory(qor::RepositoryProduct* product, const std::string& path);
  void Retranslate();

  QTreeWidget& List() { return *_list; }
  /// The revision of the row chosen, 0 when none is.
  qint64 ChosenRevision() const;

signals:
  /// The user asks to revert the revision chosen.
  void revertRequested(qint64 revision);

private:
  void UpdateRevert();

  QTreeWidget* _list = nullptr;
  QLabel* _subject = nullptr;
  QPushButton* _revert = nullptr;
  qor::RepositoryProduct* _product = nullptr;
  std::string _path;
};

} // namespace studio
