// Which parameters the table shows: those of the object chosen in the tree, or every parameter of
// the product, holder by holder, with the holder's path in a column: while the filter finds
// parameters (wherever they are) and while View > All Parameters is on.
#pragma once

#include <QObject>
#include <QString>

#include <string>

class QAction;
class QTableView;

namespace qor {
class Product;
}

namespace studio {

class ParameterFilterModel;
class ParameterTableModel;

class TableScope : public QObject {
  Q_OBJECT

public:
  /// Everything borrowed; it outlives the scope. Owns View > All Parameters.
  TableScope(ParameterTableModel& table, ParameterFilterModel& rows, QTableView& view, QObject* parent = nullptr);

  QAction* ShowAllAction() const { return _showAll; }
  bool IsProductWide() const;
  /// The object chosen last (the table shows its parameters unless product-wide); "" for none.
  const std::string& ObjectPath() const { return _objectPath; }

  /// Shows `product` (null: none) afresh, `objectPath` the object chosen.
  void Show(const qor::Product* product, const std::string& objectPath);
  /// Makes `objectPath` the object chosen; true when the rows shown changed (another object's).
  bool ChooseObject(const std::string& objectPath);
  /// Filters the rows by what was typed: product-wide while there is something to find.
  void Filter(const QString& typed);

  void Retranslate();

signals:
  /// The table shows other rows: the window shows its selection among them again.
  void scopeChanged();

private:
  bool WantsProductWide() const;
  /// Shows the rows the scope asks for now; true when they changed.
  bool Apply(bool afresh);

  ParameterTableModel& _table;
  ParameterFilterModel& _rows;
  QTableView& _view;
  QAction* _showAll = nullptr;
  const qor::Product* _product = nullptr;
  std::string _objectPath;
  bool _filtering = false;
};

} // namespace studio
