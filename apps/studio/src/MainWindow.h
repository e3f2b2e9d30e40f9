// Zundrel Studio's main window.
// The product tree, the parameter table of the selected object, and the menus, tool bar and status
// bar that drive the module's commands on the selection. Journals replayed and recorded, and the
// work with repositories and with other states of the product, have units of their own that make
// their actions (JournalReplay, JournalRecording, RepositoryActions, LineActions).
#pragma once

#include "MessagePresenter.h"
#include "MoveOffers.h"
#include "StudioController.h"
#include "StudioTranslations.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QTableView;
class QTimer;
class QToolBar;
class QTreeView;

namespace studio {

class ConflictRecovery;
class FileWork;
class FilterBar;
class HelpWindow;
class JournalRecording;
class JournalReplay;
class ModuleCommands;
class ParameterFilterModel;
class ParameterTableActions;
class ParameterTableModel;
class LineActions;
class RepositoryActions;
class TableScope;
class ProductTreeModel;
class QtUiView;

class MainWindow : public QMainWindow {
  Q_OBJECT

public:
  /// `presenter` shows warnings, message boxes and questions (borrowed).
  MainWindow(StudioController& controller, MessagePresenter& presenter, QWidget* parent = nullptr);
  ~MainWindow() override;

  QtUiView& View() { return *_view; }
  QTreeView& Tree() { return *_tree; }
  QTableView& Table() { return *_table; }
  ParameterTableModel& TableModel() { return *_tableModel; }
  /// The rows the table shows (the filter over TableModel).
  ParameterFilterModel& TableRows() { return *_tableRows; }
  FilterBar& Filter() { return *_filterBar; }
  ParameterTableActions& TableActions() { return *_tableActions; }
  /// The help window, once opened (null before).
  HelpWindow* Help() const { return _help; }

  /// Opens a model file, asking first about unsaved changes; a refused file is reported in a
  /// dialog with the loader's message. The file is read off the window's thread, with a progress
  /// dialog and Cancel; a cancelled open leaves the product shown as it was.
  bool OpenFile(const QString& file);
  /// Saves to the product's file (asking for one when it has none), off the window's thread like
  /// an open; a cancelled save leaves the file as it was.
  bool SaveFile();
  bool SaveFileAs(const QString& file);
  /// Shows the parameters of the object at `objectPath` and selects `parameterPaths` among them.
  void ShowSelection(const std::string& objectPath, const std::vector<std::string>& parameterPaths);

  /// True while a file is read or written off the window's thread.
  bool IsBusy() const { return _busy; }

  JournalReplay& Replay() { return *_replay; }
  JournalRecording& Recording() { return *_recording; }
  /// Opening products of repositories, and their history.
  RepositoryActions& Repository() { return *_repository; }
  LineActions& Lines() { return *_lines; }
  /// Opens the guide, in the language of the session where it has one.
  void ShowHelp();

  void SetLanguage(const std::string& locale);
  /// Tells the user that the module could not be loaded (the window then only shows products).
  void ReportModuleLoadFailure(const QString& message);
  /// Shows the commands the modules loaded since the last call offer, at the end of the Parameter
  /// menu and of the toolbar (the window calls it once made; call it again once modules load).
  void ShowModuleCommands();
  ModuleCommands& ModuleActions() { return *_moduleCommands; }

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void CreateActions();
  void CreateMenus();
  void CreateViews();
  void Retranslate();
  void UpdateActions();
  void UpdateTitle();
  /// Shows the new product whole: the tree expanded as far as a few screens allow, the table on
  /// the object of the selection or the root.
  void OnProductReplaced();
  /// Refreshes only what `change` changed, and brings the selection shown in line with the
  /// session's (rows follow their parameters).
  void OnModelChanged(const qor::ProductChange& change);
  void ExpandWithinBudget();
  /// Shows the session's selection in the table and the tree, found by node.
  void ShowSessionSelection();
  /// Widens columns to the texts of the rows in view (never from every row: a table may hold
  /// a million); columns never narrow on their own.
  void FitColumnsToRowsInView();
  void OnTreeSelection();
  void OnTableSelection();
  /// The table shows the object's parameters with `parameterPaths` selected (the tree is left alone).
  void ShowTable(const std::string& objectPath, const std::vector<std::string>& parameterPaths);
  void SelectTreeNode(const std::string& path);
  /// Brings the table's `row` into view without scrolling across.
  void ScrollTableToRow(int row);
  /// A parameter (or a node that stands for one) is selected, not an object.
  bool HasSelectedParameter() const;
  /// Asks whether to save unsaved changes; false when the user cancels (or the save fails).
  bool MayDiscardChanges();
  void ReportError(const QString& title, const QString& text);
  /// Waits for `work` while the window goes on, with a progress dialog whose Cancel cancels it;
  /// true when it succeeded. Otherwise it says so (`cancelled` in the status bar, or the work's
  /// error under `failureTitle`) and answers false.
  bool RunFileWork(FileWork& work, const QString& label, const QString& cancelled, const QString& failureTitle);
  void ChooseAndOpen();
  void ChooseAndSaveAs();
  void SortByTitle();
  /// Makes the row the user is on (the focused view's current row) the one the commands act on:
  /// selected, or first among the rows selected.
  void SelectWhereTheUserIs();
  /// Starts editing the selected parameter, its panel's value field ready for typing.
  void StartEditing();
  /// The product changed: Move Up and Move Down ask the reorder extension again.
  void ForgetMovePlaces();

  StudioController& _controller;
  MessagePresenter* _presenter;
  std::unique_ptr<QtUiView> _view;
  StudioTranslations _translations;
  ProductTreeModel* _treeModel = nullptr;
  ParameterTableModel* _tableModel = nullptr;
  ParameterFilterModel* _tableRows = nullptr;
  TableScope* _scope = nullptr;
  ConflictRecovery* _conflicts = nullptr;
  FilterBar* _filterBar = nullptr;
  ParameterTableActions* _tableActions = nullptr;
  HelpWindow* _help = nullptr;
  QTreeView* _tree = nullptr;
  QTableView* _table = nullptr;
  JournalReplay* _replay = nullptr;
  JournalRecording* _recording = nullptr;
  RepositoryActions* _repository = nullptr;
  LineActions* _lines = nullptr;
  ModuleCommands* _moduleCommands = nullptr;
  QTimer* _fitColumnsTimer = nullptr;
  bool _followingSelection = false;
  bool _busy = false;
  MoveOffers _moveOffers;

  QMenu* _fileMenu = nullptr;
  QMenu* _editMenu = nullptr;
  QMenu* _parameterMenu = nullptr;
  QMenu* _languageMenu = nullptr;
  QMenu* _viewMenu = nullptr;
  QMenu* _helpMenu = nullptr;
  QToolBar* _toolBar = nullptr;
  QAction* _openAction = nullptr;
  QAction* _saveAction = nullptr;
  QAction* _saveAsAction = nullptr;
  QAction* _findAction = nullptr;
  QAction* _helpAction = nullptr;
  QAction* _quitAction = nullptr;
  QAction* _undoAction = nullptr;
  QAction* _redoAction = nullptr;
  QAction* _editAction = nullptr;
  QAction* _publishAction = nullptr;
  QAction* _moveUpAction = nullptr;
  QAction* _moveDownAction = nullptr;
  QAction* _sortAction = nullptr;
  QActionGroup* _languageGroup = nullptr;
  QAction* _englishAction = nullptr;
  QAction* _frenchAction = nullptr;
  QAction* _aboutAction = nullptr;
};

} // namespace studio
