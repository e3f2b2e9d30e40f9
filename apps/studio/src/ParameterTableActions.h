// What the parameter table offers besides the module's commands: values, titles and descriptions
// edited in their cells, copy and paste with a spreadsheet, export and import of CSV files, and
// the choice of columns. Every change runs through the module (InPlaceEditor).
#pragma once

#include "InPlaceEditor.h"

#include "Exchange/ParameterExchange.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTableView;
class QWidget;

namespace studio {

class MessagePresenter;
class ParameterFilterModel;
class QtUiView;
class StudioController;

class ParameterTableActions : public QObject {
  Q_OBJECT

public:
  struct Parts {
    StudioController& controller;
    QtUiView& view;
    MessagePresenter& presenter;
    QTableView& table;
    ParameterFilterModel& rows;
    /// Where dialogs open.
    QWidget* window = nullptr;
    /// Opens the panel on the parameter now selected (the cell cannot be edited in place).
    std::function<void()> openPanel;
  };
  /// Everything borrowed; it outlives the actions. The table gets the cell editor.
  explicit ParameterTableActions(Parts parts, QObject* parent = nullptr);
  ~ParameterTableActions() override;

  QAction* CopyAction() const { return _copy; }
  QAction* PasteAction() const { return _paste; }
  QAction* ExportAction() const { return _export; }
  QAction* ImportAction() const { return _import; }
  /// Parameter > Recompute All.
  QAction* RecomputeAction() const { return _recompute; }
  /// The menu of the table's columns, each shown or hidden (also the header's context menu).
  QMenu* ColumnsMenu() const { return _columns; }

  /// Whether the table's current cell is one edited in place (Value, Title, Description).
  bool IsOnInPlaceColumn() const;
  /// Opens the table's editor on the current cell (F2 there).
  void EditCurrentCell();

  /// Runs what was typed in a cell through the module; a warning is shown and the cell keeps the
  /// stored value. A value the panel types otherwise (a list, a Boolean) opens the panel.
  void CommitCell(int row, int column, const QString& text);
  /// Sets the formula typed in a cell ("" takes it away); a refused one opens the editor again
  /// with what was typed, where it goes wrong underlined.
  void CommitFormula(int row, int column, const QString& text);
  /// Puts the selected rows on the clipboard as tab-separated text with a header.
  void CopySelectedRows();
  /// Pastes the clipboard onto the selected rows: one undo step, and a summary of the refusals.
  void PasteOnSelectedRows();
  /// Writes the parameters of the object shown (or the whole product) to a CSV file.
  bool ExportTo(const QString& file, bool wholeProduct, QString& error);
  /// Reads a CSV file, previews its changes (the module's refusals included) and applies what the
  /// user accepts as one undo step. False when the file cannot be read (`error`) or nothing was
  /// applied.
  bool ImportFrom(const QString& file, QString& error);

  void Retranslate();
  /// Enables what the state allows (a product open, no command running, no long work).
  void Update(bool idle);

signals:
  /// The session's selection changed under the table (a paste, an import): shown again.
  void selectionMoved();

private:
  /// The selected rows' table rows, in their order.
  std::vector<int> SelectedSourceRows() const;
  struct Applied {
    int changed = 0;
    QStringList refused;
  };
  /// Runs `edits` through the module as one undo step named `label`.
  Applied ApplyEdits(const std::vector<zundrel::PlannedEdit>& edits, const QString& label);
  static QString FieldName(InPlaceField field);
  /// Says that a paste changed nothing and why (each reason a line).
  void RefusePaste(const QStringList& why);
  /// The file an export proposes: beside the product's file, named after it and the object shown.
  QString ProposedExportFile() const;
  void ChooseAndExport();
  void ChooseAndImport();

  Parts _parts;
  InPlaceEditor _editor;
  QAction* _copy = nullptr;
  QAction* _paste = nullptr;
  QAction* _export = nullptr;
  QAction* _import = nullptr;
  QAction* _recompute = nullptr;
  QMenu* _columns = nullptr;
  /// Owned by the table.
  class ParameterCellDelegate* _delegate = nullptr;
};

} // namespace studio
