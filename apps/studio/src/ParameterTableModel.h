// The table of the main window: the parameters of one object, one row each, in their order; or
// every parameter of the product, holder by holder (ParameterGroups). A view over the open
// product: a row is read when the view asks for it.
#pragma once

#include "Exchange/ParameterGroups.h"
#include "Exchange/ParameterSummary.h"

#include "Platform/ProductChanges.h"

#include <QAbstractTableModel>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace studio {

class ParameterTableModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum Column {
    IdColumn,
    TitleColumn,
    ValueColumn,
    /// The formula that computes the value, as set ("" for none).
    FormulaColumn,
    RoleColumn,
    DescriptionColumn,
    LimitsColumn,
    TolerancesColumn,
    PrecisionsColumn,
    PublishedColumn,
    /// The path of the object (or aggregation) that holds the parameter: what tells the rows of a
    /// product-wide table apart.
    ObjectColumn,
    ColumnCount
  };

  explicit ParameterTableModel(QObject* parent = nullptr);

  /// Shows the parameters of the object at `objectPath` (null product or "": none).
  void Show(const qor::Product* product, const std::string& objectPath);
  /// Shows every parameter of `product` (null: none), holder by holder.
  void ShowProduct(const qor::Product* product);
  /// True while every parameter of the product is shown.
  bool IsProductWide() const { return _productWide; }
  /// Whether the rows hold the parameters of `holder` (an object or an aggregation).
  bool ShowsRowsOf(QORBaseUnknown* holder) const;
  /// The first row of the parameters of `holder`, or -1 when the rows do not hold them.
  int FirstRowOf(QORBaseUnknown* holder) const;
  /// The product shown is another one from now on (even at the same address): what was read of
  /// the last one is dropped.
  void ForgetProduct();

  /// The product's parameters as the product-wide rows list them, whichever rows are shown: what
  /// the filter indexes once, and keeps while other rows are shown.
  int ProductRowCount() const { return _groups.RowCount(); }
  std::vector<std::string> ProductSearchTexts(int productRow) const;
  /// The product-wide row of `row` (-1 out of range), and back (-1 when not among the rows).
  int ProductRowOf(int row) const;
  int RowOfProductRow(int productRow) const;
  /// Changes each time ForgetProduct is called.
  unsigned ProductGeneration() const { return _generation; }
  /// The path of the object shown ("" when none, and product-wide).
  std::string GetObjectPath() const;
  /// The object shown (borrowed), or null (none, and product-wide).
  QORBaseUnknown* GetObject() const { return _owner; }
  /// The parameter path of `row`, or "" out of range.
  std::string PathAt(int row) const;
  /// The node of `row` (borrowed), or null.
  QORBaseUnknown* NodeAt(int row) const;
  /// The row of the parameter at `path`, or -1; `hint` is the row where the caller saw it last.
  int RowOf(const std::string& path, int hint = -1) const;
  int RowOfNode(QORBaseUnknown* node, int hint = -1) const;

  /// The texts the filter looks in: id, title, role, description and the value as shown.
  std::vector<std::string> SearchTexts(int row) const;
  /// The summary of the parameter of `row` (read afresh; an empty one out of range).
  zundrel::ParameterSummary SummaryAt(int row) const;
  /// Whether a column is one of those edited in place (Value, Formula, Title, Description).
  static bool IsEditedInPlace(int column);

  /// Tells the views what `change` changed among the rows shown, and the rows of the formulas
  /// that read what it changed (a mark may come or go without their own state changing).
  void Refresh(const qor::ProductChange& change);
  /// Every text may read otherwise (a new language).
  void Retranslate();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  /// The edit role gives the text an editor starts from: the value with its display unit, the
  /// title, the description.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  /// Value, Title and Description are editable; what is typed goes through the module's edit
  /// command (the view's delegate commits it), never through setData.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  /// A row's texts, read once and kept until its parameter changes.
  struct Row {
    std::array<QString, ColumnCount> cells;
    /// What an editor of the value starts from (the value without its list marker).
    QString valueText;
    QString toolTip;
    const QORBaseUnknown* reference = nullptr;
    bool instance = false;
    /// How its formula stands: none, ok, stale, or marked (it cannot be computed).
    enum class Formula { None, Ok, Stale, Marked } formula = Formula::None;
  };
  const Row& RowAt(int row) const;
  /// What a row's tip says of its formula: computed, stale (stored and computed values), or why
  /// it cannot be computed.
  static QString FormulaTip(const zundrel::ParameterSummary& summary);
  void ForgetRows();
  void RowChanged(int row);

  /// The holder of the parameter of `row` (borrowed), or null.
  QORBaseUnknown* HolderAt(int row) const;

  const qor::Product* _product = nullptr;
  QORBaseUnknown* _owner = nullptr;
  bool _productWide = false;
  /// Every parameter of the product, whichever rows are shown.
  zundrel::ParameterGroups _groups;
  bool _groupsRead = false;
  unsigned _generation = 0;
  /// Reads the product's groups once per product.
  void ReadGroups(const qor::Product* product);
  int _rowCount = 0;
  mutable zundrel::PublicationIndex _publications;
  mutable std::unordered_map<int, Row> _rows;
};

} // namespace studio
