// Which parameters the table shows.
#include "TableScope.h"

#include "ParameterFilterModel.h"
#include "ParameterTableModel.h"

#include "Platform/ProductModel.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>

namespace studio {

TableScope::TableScope(ParameterTableModel& table, ParameterFilterModel& rows, QTableView& view, QObject* parent)
    : QObject(parent), _table(table), _rows(rows), _view(view) {
  _showAll = new QAction(this);
  _showAll->setObjectName("actionShowAllParameters");
  _showAll->setCheckable(true);
  connect(_showAll, &QAction::toggled, this, [this] {
    if (Apply(false)) emit scopeChanged();
  });
  // The holder's path reads first, as a spreadsheet's key column does.
  _view.horizontalHeader()->moveSection(_view.horizontalHeader()->visualIndex(ParameterTableModel::ObjectColumn), 0);
  _view.setColumnHidden(ParameterTableModel::ObjectColumn, true);
  Retranslate();
}

void TableScope::Retranslate() {
  _showAll->setText(tr("Show &All Parameters"));
  _showAll->setToolTip(tr("The table shows every parameter of the product, object by object"));
}

bool TableScope::IsProductWide() const {
  return _table.IsProductWide();
}

bool TableScope::WantsProductWide() const {
  return _product && (_filtering || _showAll->isChecked());
}

bool TableScope::Apply(bool afresh) {
  const bool wide = WantsProductWide();
  bool changed = afresh;
  if (wide && (afresh || !_table.IsProductWide())) {
    _table.ShowProduct(_product);
    changed = true;
  } else if (!wide && (afresh || _table.IsProductWide() || _table.GetObjectPath() != _objectPath)) {
    _table.Show(_product, _objectPath);
    changed = true;
  }
  _view.setColumnHidden(ParameterTableModel::ObjectColumn, !_table.IsProductWide());
  return changed;
}

void TableScope::Show(const qor::Product* product, const std::string& objectPath) {
  _table.ForgetProduct();
  _product = product;
  _objectPath = objectPath;
  Apply(true);
}

bool TableScope::ChooseObject(const std::string& objectPath) {
  _objectPath = objectPath;
  return Apply(false);
}

void TableScope::Filter(const QString& typed) {
  const bool filtering = !typed.trimmed().isEmpty();
  if (filtering == _filtering) {
    _rows.SetFilterText(typed);
    return;
  }
  _filtering = filtering;
  // The rows are the product's before a word is looked for in them, and the object's again only
  // once nothing is looked for: the search index is built once, over the rows it searches.
  if (filtering) {
    Apply(false);
    _rows.SetFilterText(typed);
  } else {
    _rows.SetFilterText(typed);
    Apply(false);
  }
  emit scopeChanged();
}

} // namespace studio
