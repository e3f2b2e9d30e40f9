// Zundrel Studio's main window.
#include "MainWindow.h"

#include "ParameterTableModel.h"
#include "ProductTreeModel.h"
#include "QtUiView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

namespace studio {

namespace {

QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

QString ModelFilter() {
  return MainWindow::tr("Zundrel models (*.zmodel.json);;All files (*)");
}
QString JournalFilter() {
  return MainWindow::tr("Zundrel journals (*.zjl);;All files (*)");
}

bool IsParameterNode(TreeNodeKind kind) {
  return kind == TreeNodeKind::Parameter || kind == TreeNodeKind::Instance || kind == TreeNodeKind::Publication;
}

} // namespace

MainWindow::MainWindow(StudioController& controller, MessagePresenter& presenter, QWidget* parent)
    : QMainWindow(parent), _controller(controller), _presenter(&presenter),
      _view(std::make_unique<QtUiView>(this, &presenter)) {
  setObjectName("StudioMainWindow");
  _view->Attach();
  _view->SetUserEventListener([this](const UserEvent& event) { _controller.OnUserEvent(event); });
  _view->SetRefusalListener([this](const std::string& reason) { statusBar()->showMessage(ToQt(reason)); });

  CreateViews();
  CreateActions();
  CreateMenus();
  _recordingLabel = new QLabel(this);
  statusBar()->addPermanentWidget(_recordingLabel);
  _replayTimer = new QTimer(this);
  connect(_replayTimer, &QTimer::timeout, this, &MainWindow::ReplayStep);

  connect(&_controller, &StudioController::productReplaced, this, &MainWindow::RefreshModel);
  connect(&_controller, &StudioController::modelChanged, this, &MainWindow::RefreshModel);
  connect(&_controller, &StudioController::stateChanged, this, &MainWindow::UpdateActions);
  connect(&_controller, &StudioController::statusChanged, this,
          [this](const QString& status) { statusBar()->showMessage(status); });

  Retranslate();
  RefreshModel();
  resize(1100, 640);
}

MainWindow::~MainWindow() {
  _replayTimer->stop();
  // Frames still open go while the view can follow them.
  _controller.Session().EndCommands();
  _view->Detach();
}

// ---- Building the window ----

void MainWindow::CreateViews() {
  _treeModel = new ProductTreeModel(this);
  _tableModel = new ParameterTableModel(this);

  _tree = new QTreeView(this);
  _tree->setObjectName("ProductTree");
  _tree->setModel(_treeModel);
  _tree->setHeaderHidden(true);
  _tree->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MainWindow::OnTreeSelection);
  connect(_tree, &QTreeView::activated, this, [this](const QModelIndex& index) {
    if (IsParameterNode(ProductTreeModel::KindOf(index))) _controller.Edit();
  });

  _table = new QTableView(this);
  _table->setObjectName("ParameterTable");
  _table->setModel(_tableModel);
  _table->setSelectionBehavior(QAbstractItemView::SelectRows);
  _table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setAlternatingRowColors(true);
  _table->horizontalHeader()->setStretchLastSection(true);
  _table->verticalHeader()->setVisible(false);
  connect(_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MainWindow::OnTableSelection);
  // Enter and double-click both activate a row.
  connect(_table, &QTableView::activated, this, [this] { _controller.Edit(); });

  auto* splitter = new QSplitter(this);
  splitter->addWidget(_tree);
  splitter->addWidget(_table);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 3);
  setCentralWidget(splitter);
  setTabOrder(_tree, _table);

  _journalPane = new QPlainTextEdit(this);
  _journalPane->setObjectName("JournalPane");
  _journalPane->setReadOnly(true);
  _journalDock = new QDockWidget(this);
  _journalDock->setObjectName("JournalDock");
  _journalDock->setWidget(_journalPane);
  addDockWidget(Qt::BottomDockWidgetArea, _journalDock);
  _journalDock->hide();
}

void MainWindow::CreateActions() {
  QStyle* style = this->style();
  auto make = [this](const char* name, const QIcon& icon = QIcon()) {
    auto* action = new QAction(icon, QString(), this);
    action->setObjectName(name);
    return action;
  };
  _openAction = make("actionOpen", style->standardIcon(QStyle::SP_DialogOpenButton));
  _openAction->setShortcut(QKeySequence::Open);
  connect(_openAction, &QAction::triggered, this, &MainWindow::ChooseAndOpen);
  _saveAction = make("actionSave", style->standardIcon(QStyle::SP_DialogSaveButton));
  _saveAction->setShortcut(QKeySequence::Save);
  connect(_saveAction, &QAction::triggered, this, &MainWindow::SaveFile);
  _saveAsAction = make("actionSaveAs");
  _saveAsAction->setShortcut(QKeySequence::SaveAs);
  connect(_saveAsAction, &QAction::triggered, this, &MainWindow::ChooseAndSaveAs);
  _recordAction = make("actionRecord");
  _recordAction->setCheckable(true);
  connect(_recordAction, &QAction::triggered, this, &MainWindow::ToggleRecording);
  _replayAction = make("actionReplay", style->standardIcon(QStyle::SP_MediaPlay));
  connect(_replayAction, &QAction::triggered, this, &MainWindow::ChooseAndReplay);
  _stopReplayAction = make("actionStopReplay", style->standardIcon(QStyle::SP_MediaStop));
  connect(_stopReplayAction, &QAction::triggered, this, &MainWindow::FinishReplay);
  _quitAction = make("actionQuit");
  _quitAction->setShortcut(QKeySequence::Quit);
  connect(_quitAction, &QAction::triggered, this, &QWidget::close);

  _undoAction = make("actionUndo", style->standardIcon(QStyle::SP_ArrowBack));
  _undoAction->setShortcut(QKeySequence::Undo);
  connect(_undoAction, &QAction::triggered, &_controller, &StudioController::Undo);
  _redoAction = make("actionRedo", style->standardIcon(QStyle::SP_ArrowForward));
  _redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  connect(_redoAction, &QAction::triggered, &_controller, &StudioController::Redo);

  _editAction = make("actionEdit", style->standardIcon(QStyle::SP_FileDialogDetailedView));
  _editAction->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_E)});
  connect(_editAction, &QAction::triggered, this, [this] { _controller.Edit(); });
  _publishAction = make("actionPublish", style->standardIcon(QStyle::SP_DriveNetIcon));
  _publishAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(_publishAction, &QAction::triggered, this, [this] { _controller.Publish(); });
  _moveUpAction = make("actionMoveUp", style->standardIcon(QStyle::SP_ArrowUp));
  _moveUpAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
  connect(_moveUpAction, &QAction::triggered, this, [this] { _controller.Move(MoveDirection::Up); });
  _moveDownAction = make("actionMoveDown", style->standardIcon(QStyle::SP_ArrowDown));
  _moveDownAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
  connect(_moveDownAction, &QAction::triggered, this, [this] { _controller.Move(MoveDirection::Down); });
  _sortAction = make("actionSortByTitle", QIcon::fromTheme(QStringLiteral("view-sort-ascending"),
                                                           style->standardIcon(QStyle::SP_FileDialogListView)));
  _sortAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  connect(_sortAction, &QAction::triggered, this, &MainWindow::SortByTitle);

  _languageGroup = new QActionGroup(this);
  _englishAction = make("actionEnglish");
  _frenchAction = make("actionFrench");
  for (QAction* action : {_englishAction, _frenchAction}) {
    action->setCheckable(true);
    _languageGroup->addAction(action);
  }
  (_controller.Session().GetSettings().locale == "fr" ? _frenchAction : _englishAction)->setChecked(true);
  connect(_englishAction, &QAction::triggered, this, [this] { SetLanguage("en"); });
  connect(_frenchAction, &QAction::triggered, this, [this] { SetLanguage("fr"); });

  _aboutAction = make("actionAbout");
  connect(_aboutAction, &QAction::triggered, this, [this] {
    QMessageBox::about(this, tr("About Zundrel Studio"),
                       tr("Zundrel Studio edits, publishes and reorders the parameters of a product through the "
                          "Zundrel module."));
  });
}

void MainWindow::CreateMenus() {
  _fileMenu = menuBar()->addMenu(QString());
  _fileMenu->addActions({_openAction, _saveAction, _saveAsAction});
  _fileMenu->addSeparator();
  _fileMenu->addActions({_recordAction, _replayAction, _stopReplayAction});
  _fileMenu->addSeparator();
  _fileMenu->addAction(_quitAction);

  _editMenu = menuBar()->addMenu(QString());
  _editMenu->addActions({_undoAction, _redoAction});

  _parameterMenu = menuBar()->addMenu(QString());
  _parameterMenu->addActions({_editAction, _publishAction});
  _parameterMenu->addSeparator();
  _parameterMenu->addActions({_moveUpAction, _moveDownAction, _sortAction});

  _languageMenu = menuBar()->addMenu(QString());
  _languageMenu->addActions({_englishAction, _frenchAction});

  _helpMenu = menuBar()->addMenu(QString());
  _helpMenu->addAction(_aboutAction);

  _toolBar = addToolBar(QString());
  _toolBar->setObjectName("MainToolBar");
  _toolBar->addActions({_openAction, _saveAction});
  _toolBar->addSeparator();
  _toolBar->addActions({_undoAction, _redoAction});
  _toolBar->addSeparator();
  _toolBar->addActions({_editAction, _publishAction, _moveUpAction, _moveDownAction, _sortAction});
}

void MainWindow::Retranslate() {
  _fileMenu->setTitle(tr("&File"));
  _editMenu->setTitle(tr("&Edit"));
  _parameterMenu->setTitle(tr("&Parameter"));
  _languageMenu->setTitle(tr("&Language"));
  _helpMenu->setTitle(tr("&Help"));
  _toolBar->setWindowTitle(tr("Commands"));
  _openAction->setText(tr("&Open..."));
  _saveAction->setText(tr("&Save"));
  _saveAsAction->setText(tr("Save &As..."));
  _recordAction->setText(tr("&Record Journal..."));
  _replayAction->setText(tr("Re&play Journal..."));
  _stopReplayAction->setText(tr("S&top Replay"));
  _quitAction->setText(tr("&Quit"));
  _editAction->setText(tr("&Edit Parameter..."));
  _publishAction->setText(tr("&Publish..."));
  _moveUpAction->setText(tr("Move &Up"));
  _moveDownAction->setText(tr("Move &Down"));
  _sortAction->setText(tr("Sort by &Title"));
  _englishAction->setText(QStringLiteral("English"));
  _frenchAction->setText(QStringLiteral("Fran\u00e7ais"));
  _aboutAction->setText(tr("&About Zundrel Studio"));
  _journalDock->setWindowTitle(tr("Journal"));
  _treeModel->setHorizontalHeaderLabels({tr("Product")});
  _tableModel->Retranslate();
  UpdateActions();
}

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) Retranslate();
  QMainWindow::changeEvent(event);
}

// ---- Following the controller ----

void MainWindow::UpdateTitle() {
  const StudioSession& session = _controller.Session();
  QString name = session.GetFile().empty() ? tr("Untitled") : QFileInfo(ToQt(session.GetFile().string())).fileName();
  setWindowTitle(tr("%1[*] - Zundrel Studio").arg(name));
  setWindowModified(session.IsModified());
}

bool MainWindow::HasSelectedParameter() const {
  return !_controller.Session().GetSelection().empty();
}

void MainWindow::UpdateActions() {
  const StudioSession& session = _controller.Session();
  bool idle = session.HasProduct() && !session.IsCommandRunning() && !IsReplaying();
  bool parameter = idle && HasSelectedParameter();
  _openAction->setEnabled(!session.IsCommandRunning() && !IsReplaying());
  _saveAction->setEnabled(idle);
  _saveAsAction->setEnabled(idle);
  _replayAction->setEnabled(!session.IsCommandRunning() && !IsReplaying());
  _stopReplayAction->setEnabled(IsReplaying());
  _recordAction->setEnabled(!IsReplaying());
  _recordAction->setChecked(_controller.IsRecording());
  _editAction->setEnabled(parameter);
  _publishAction->setEnabled(parameter);
  _moveUpAction->setEnabled(parameter);
  _moveDownAction->setEnabled(parameter);
  _sortAction->setEnabled(idle && (parameter || _tableModel->rowCount() > 0));

  bool canUndo = _controller.CanUndo() && !IsReplaying();
  bool canRedo = _controller.CanRedo() && !IsReplaying();
  _undoAction->setEnabled(canUndo);
  _redoAction->setEnabled(canRedo);
  _undoAction->setText(canUndo ? tr("&Undo %1").arg(ToQt(_controller.History().UndoLabel())) : tr("&Undo"));
  _redoAction->setText(canRedo ? tr("&Redo %1").arg(ToQt(_controller.History().RedoLabel())) : tr("&Redo"));
  _recordingLabel->setText(
      _controller.IsRecording()
          ? tr("Recording %1").arg(QFileInfo(ToQt(_controller.Recorder().GetFile().string())).fileName())
          : QString());
  UpdateTitle();
}

void MainWindow::RefreshModel() {
  const qor::Product* product = _controller.Session().GetProduct();
  std::vector<std::string> selection = _controller.Session().GetSelection();
  std::string objectPath = _tableModel->GetObjectPath();
  if (!selection.empty()) objectPath = OwnerPath(selection.front());
  if (product && (objectPath.empty() || !product->Find(objectPath))) {
    std::vector<std::string> objects = product->ObjectPaths();
    objectPath = objects.empty() ? std::string() : objects.front();
  }
  {
    QScopedValueRollback<bool> following(_followingSelection, true);
    _treeModel->Rebuild(product);
    _tree->expandAll();
  }
  ShowSelection(objectPath, selection);
  for (int column = 0; column < ParameterTableModel::PublishedColumn; ++column)
    _table->resizeColumnToContents(column);
  UpdateActions();
}

void MainWindow::ShowTable(const std::string& objectPath, const std::vector<std::string>& parameterPaths) {
  QScopedValueRollback<bool> following(_followingSelection, true);
  _tableModel->Show(_controller.Session().GetProduct(), objectPath);
  QItemSelection rows;
  for (const std::string& path : parameterPaths) {
    int row = _tableModel->RowOf(path);
    if (row >= 0)
      rows.select(_tableModel->index(row, 0), _tableModel->index(row, ParameterTableModel::ColumnCount - 1));
  }
  _table->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
  if (!rows.isEmpty()) _table->setCurrentIndex(rows.first().topLeft());
}

void MainWindow::ShowSelection(const std::string& objectPath, const std::vector<std::string>& parameterPaths) {
  ShowTable(objectPath, parameterPaths);
  QScopedValueRollback<bool> following(_followingSelection, true);
  SelectTreeNode(parameterPaths.empty() ? objectPath : parameterPaths.front());
}

void MainWindow::SelectTreeNode(const std::string& path) {
  QModelIndex index = _treeModel->IndexOfPath(path);
  if (!index.isValid()) return;
  _tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  _tree->setCurrentIndex(index);
  _tree->scrollTo(index);
}

void MainWindow::OnTreeSelection() {
  if (_followingSelection) return;
  QModelIndexList selected = _tree->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return;
  QModelIndex index = selected.front();
  TreeNodeKind kind = ProductTreeModel::KindOf(index);
  std::string path = ProductTreeModel::PathOf(index);
  if (kind == TreeNodeKind::Publications) return;
  std::vector<std::string> parameters;
  std::string objectPath = path;
  if (IsParameterNode(kind)) {
    parameters.push_back(path);
    objectPath = OwnerPath(path);
  }
  _controller.Select(parameters);
  ShowTable(objectPath, parameters);
  UpdateActions();
}

void MainWindow::OnTableSelection() {
  if (_followingSelection) return;
  std::vector<std::string> paths;
  QModelIndexList rows = _table->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  // The current row comes first: it is the one the commands act on.
  QModelIndex current = _table->currentIndex();
  if (current.isValid() && _table->selectionModel()->isRowSelected(current.row(), QModelIndex())) {
    paths.push_back(_tableModel->PathAt(current.row()));
  }
  for (const QModelIndex& row : rows) {
    std::string path = _tableModel->PathAt(row.row());
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  }
  _controller.Select(paths);
  QScopedValueRollback<bool> following(_followingSelection, true);
  SelectTreeNode(paths.empty() ? _tableModel->GetObjectPath() : paths.front());
  UpdateActions();
}

void MainWindow::SortByTitle() {
  // Sorting an object shown without a selected parameter sorts its parameters all the same.
  if (_controller.Session().GetSelection().empty() && _tableModel->rowCount() > 0) {
    _controller.Select({_tableModel->PathAt(0)});
  }
  _controller.SortByTitle();
}

// ---- Files ----

void MainWindow::ReportModuleLoadFailure(const QString& message) {
  ReportError(tr("Cannot load the module"), message);
  statusBar()->showMessage(tr("The module is not loaded: parameters cannot be edited."));
}

void MainWindow::ReportError(const QString& title, const QString& text) {
  _presenter->ShowMessage(this, MessageIcon::Error, title, text);
}

bool MainWindow::MayDiscardChanges() {
  if (!_controller.Session().IsModified()) return true;
  SaveAnswer answer =
      _presenter->AskToSave(this, tr("Unsaved changes"), tr("The product has unsaved changes. Save them first?"));
  if (answer == SaveAnswer::Cancel) return false;
  if (answer == SaveAnswer::Discard) return true;
  return SaveFile();
}

bool MainWindow::OpenFile(const QString& file) {
  if (!MayDiscardChanges()) return false;
  QString error;
  if (!_controller.Open(file, error)) {
    ReportError(tr("Cannot open the product"), error);
    return false;
  }
  return true;
}

bool MainWindow::SaveFile() {
  if (_controller.Session().GetFile().empty()) {
    ChooseAndSaveAs();
    return !_controller.Session().IsModified();
  }
  QString error;
  if (_controller.Save(error)) return true;
  ReportError(tr("Cannot save the product"), error);
  return false;
}

bool MainWindow::SaveFileAs(const QString& file) {
  QString error;
  if (_controller.SaveAs(file, error)) return true;
  ReportError(tr("Cannot save the product"), error);
  return false;
}

void MainWindow::ChooseAndOpen() {
  QString folder = QFileInfo(ToQt(_controller.Session().GetFile().string())).absolutePath();
  QString file = QFileDialog::getOpenFileName(this, tr("Open Product"), folder, ModelFilter());
  if (!file.isEmpty()) OpenFile(file);
}

void MainWindow::ChooseAndSaveAs() {
  QString current = ToQt(_controller.Session().GetFile().string());
  QString file = QFileDialog::getSaveFileName(this, tr("Save Product As"), current, ModelFilter());
  if (!file.isEmpty()) SaveFileAs(file);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (IsReplaying()) FinishReplay();
  if (!MayDiscardChanges()) {
    event->ignore();
    return;
  }
  _controller.StopRecording();
  event->accept();
}

// ---- Language ----

void MainWindow::SetLanguage(const std::string& locale) {
  _controller.SetLocale(locale);
  bool translated = _translations.Apply(locale);
  // Qt tells the windows of the new language later, through posted events: the window's own
  // texts change now.
  Retranslate();
  if (!translated) statusBar()->showMessage(tr("No translation for %1.").arg(ToQt(locale)));
  (locale == "fr" ? _frenchAction : _englishAction)->setChecked(true);
}

// ---- Journals ----

bool MainWindow::StartRecording(const QString& journal) {
  QString error;
  if (_controller.StartRecording(journal, error)) return true;
  ReportError(tr("Cannot record the journal"), error);
  UpdateActions();
  return false;
}

void MainWindow::StopRecording() {
  _controller.StopRecording();
}

void MainWindow::ToggleRecording(bool on) {
  if (!on) {
    StopRecording();
    return;
  }
  QString file = QFileDialog::getSaveFileName(this, tr("Record Journal"), QString(), JournalFilter());
  if (file.isEmpty() || !StartRecording(file)) _recordAction->setChecked(false);
}

void MainWindow::ChooseAndReplay() {
  QString file = QFileDialog::getOpenFileName(this, tr("Replay Journal"), QString(), JournalFilter());
  if (!file.isEmpty()) StartReplay(file, 300);
}

void MainWindow::AppendJournalPane(const QString& text) {
  _journalPane->appendPlainText(text);
}

bool MainWindow::StartReplay(const QString& journal, int interval) {
  if (IsReplaying() || !MayDiscardChanges()) return false;
  auto player = std::make_unique<JournalPlayer>(_controller);
  std::string error;
  if (!player->Load(journal.toStdString(), error)) {
    // A journal that cannot be read runs nothing, as with `zundrel replay`.
    _lastReplayStatus = 2;
    ReportError(tr("Cannot replay the journal"), ToQt(error));
    return false;
  }
  _player = std::move(player);
  _replayPresenter = std::make_unique<RecordingPresenter>();
  _replayPresenter->SetListener([this](const RecordingPresenter::Shown& shown) {
    AppendJournalPane(shown.warning ? tr("    warning: %1").arg(shown.text)
                                    : tr("    message: %1: %2").arg(shown.title, shown.text));
  });
  _view->SetPresenter(_replayPresenter.get());
  _journalPane->clear();
  AppendJournalPane(tr("Replaying %1").arg(journal));
  _journalDock->show();
  _replayTimer->start(interval);
  UpdateActions();
  return true;
}

void MainWindow::ReplayStep() {
  if (!_player) return;
  if (_player->AtEnd()) {
    FinishReplay();
    return;
  }
  JournalStep step = _player->Step();
  AppendJournalPane(QStringLiteral("%1: %2").arg(step.lineNumber).arg(ToQt(step.line)));
  for (const std::string& line : step.report)
    AppendJournalPane(QStringLiteral("    ") + ToQt(line));
}

void MainWindow::FinishReplay() {
  if (!_player) return;
  _replayTimer->stop();
  _lastReplayStatus = _player->ExitStatus();
  QString summary;
  if (_player->IsStopped()) {
    summary = tr("Replay stopped: the journal cannot go on.");
  } else if (!_player->AtEnd()) {
    summary = tr("Replay interrupted.");
  } else {
    summary = tr("Replay done; failed expectations: %1.").arg(_player->FailedExpectations());
  }
  _player.reset();
  _view->SetPresenter(_presenter);
  _replayPresenter.reset();
  AppendJournalPane(summary);
  statusBar()->showMessage(summary);
  UpdateActions();
}

} // namespace studio
