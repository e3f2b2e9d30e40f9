// Zundrel Studio's main window.
#include "MainWindow.h"

#include "ConflictRecovery.h"
#include "FieldHints.h"
#include "FileWork.h"
#include "FilterBar.h"
#include "HelpWindow.h"
#include "JournalRecording.h"
#include "JournalReplay.h"
#include "LineActions.h"
#include "ModuleCommands.h"
#include "ParameterFilterModel.h"
#include "ParameterTableActions.h"
#include "ParameterTableModel.h"
#include "ProductTreeModel.h"
#include "QtUiView.h"
#include "RepositoryActions.h"
#include "TableScope.h"
#include "ThemeIcon.h"

#include "Platform/ProductTree.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace studio {

namespace {

// fromStdString reads the bytes as UTF-8, so session texts, titles and paths with accents keep
// them on the way to the widgets.
QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

// Built anew at each call, so the file dialogs show it in the language in force at that moment. A
// free function has no tr of its own, hence MainWindow's translation context.
QString ModelFilter() {
  return MainWindow::tr("Zundrel models (*.zmodel.json);;All files (*)");
}

// The kinds of node that the table lists under an owner: OnTreeSelection takes the owner's path
// for the object to show, and activating such a row opens the edit panel. Objects and the
// Publications row answer false.
bool IsParameterNode(TreeNodeKind kind) {
  return kind == TreeNodeKind::Parameter || kind == TreeNodeKind::Instance || kind == TreeNodeKind::Publication;
}

} // namespace

// The order of the steps matters. The view listens before anything can open a frame; CreateActions
// uses the table, rows and filter bar that CreateViews made; CreateMenus collects actions from
// both. Actions and menus are born without texts, so Retranslate follows, and the product is shown
// last, when every widget and model exists.
MainWindow::MainWindow(StudioController& controller, MessagePresenter& presenter, QWidget* parent)
    : QMainWindow(parent), _controller(controller), _presenter(&presenter),
      _view(std::make_unique<QtUiView>(this, &presenter)) {
  setObjectName("StudioMainWindow");
  _view->Attach();
  _view->SetUserEventListener([this](const UserEvent& event) { _controller.OnUserEvent(event); });
  _view->SetRefusalListener([this](const std::string& reason) { statusBar()->showMessage(ToQt(reason)); });
  // The edit panel names the parameter and its object: two panels open one after the other are
  // told apart at a glance.
  _view->SetFrameTitleProvider([this](const QORVidFraWindow& frame, const QString&) {
    // The title is worked out when the frame asks for it, from the session's selection at that
    // time. A null QString is returned for other frames or without a selected node. A parameter
    // without a title is named by its id, and one without an owner leaves the second part empty.
    const StudioSession& session = _controller.Session();
    if (std::string(frame.GetName()) != "QORPLMParmEditCmdPanel" || !session.SelectedNode()) return QString();
    const zundrel::ParameterSummary subject = zundrel::SummarizeNode(*session.GetProduct(), session.SelectedNode());
    const std::string owner = OwnerPath(subject.path);
    return tr("Edit %1 \u2014 %2")
        .arg(ToQt(subject.title.empty() ? subject.id : subject.title),
             ToQt(owner.empty() ? owner : zundrel::ObjectDisplayName(*session.GetProduct(), owner)));
  });
  // The hint describes the first selected path only, even when several rows are selected: it is
  // the one the commands act on. Without a product or a selection no hint is given.
  _view->SetFieldHintProvider([this](const std::string& field) {
    const StudioSession& session = _controller.Session();
    if (!session.HasProduct() || session.GetSelection().empty()) return QString();
    return ExpectedInField(*session.GetProduct(), session.GetSelection().front(), field);
  });

  CreateViews();
  CreateActions();
  CreateMenus();

  // OnProductReplaced and OnModelChanged both end in UpdateActions, so a change of content also
  // refreshes the enabled actions and the title; stateChanged covers changes that leave the models
  // as they are.
  connect(&_controller, &StudioController::productReplaced, this, &MainWindow::OnProductReplaced);
  connect(&_controller, &StudioController::modelChanged, this, &MainWindow::OnModelChanged);
  connect(&_controller, &StudioController::stateChanged, this, &MainWindow::UpdateActions);
  connect(&_controller, &StudioController::statusChanged, this,
          [this](const QString& status) { statusBar()->showMessage(status); });

  Retranslate();
  // After the window's own texts, which a command's keys taken already are named by.
  ShowModuleCommands();
  // Called by hand: a product the controller held before the connections above were made has been
  // announced to nobody here.
  OnProductReplaced();
  resize(1100, 640);
}

MainWindow::~MainWindow() {
  // The replay ends while the window can still follow what it hands back.
  _replay->Finish();
  // Frames still open go while the view can follow them.
  _controller.Session().EndCommands();
  // Comes last: the replay and the commands ended above may still reach the view.
  _view->Detach();
}

// ---- Building the window ----

void MainWindow::CreateViews() {
  _treeModel = new ProductTreeModel(this);
  _tableModel = new ParameterTableModel(this);
  // Two numberings of rows exist from here on. The table, its selection and its current index
  // count the rows of _tableRows, after filtering; _tableModel counts its own rows. A row of
  // _tableModel goes through RowOfSource before it is used with _table.
  _tableRows = new ParameterFilterModel(*_tableModel, this);

  _tree = new QTreeView(this);
  _tree->setObjectName("ProductTree");
  _tree->setModel(_treeModel);
  _tree->setHeaderHidden(true);
  _tree->setSelectionMode(QAbstractItemView::SingleSelection);
  // Every row is one line high: the tree never measures its rows one by one.
  _tree->setUniformRowHeights(true);
  // Connected after setModel, because setModel gives the view a new selection model: a connection
  // made earlier would listen to one that is no longer used. The same holds for the table below.
  connect(_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MainWindow::OnTreeSelection);
  connect(_tree, &QTreeView::activated, this, [this](const QModelIndex& index) {
    if (!IsParameterNode(_treeModel->KindOf(index))) return;
    // An activated row can be current without being selected. Selecting it runs OnTreeSelection at
    // once, which hands the path to the controller, so StartEditing finds the right parameter in
    // the session.
    if (!_tree->selectionModel()->isSelected(index))
      _tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    StartEditing();
  });

  _table = new QTableView(this);
  _table->setObjectName("ParameterTable");
  _table->setModel(_tableRows);
  _table->setSelectionBehavior(QAbstractItemView::SelectRows);
  _table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // No click or key starts an editor in a cell by itself. A double-click or Enter arrives as
  // `activated` and opens the panel; editing in place goes through the F2 action and
  // _tableActions.
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setAlternatingRowColors(true);
  _table->horizontalHeader()->setStretchLastSection(true);
  _table->verticalHeader()->setVisible(false);
  // Rows of one line, never measured one by one; texts on one line, cut with an ellipsis rather
  // than wrapped when a column is too narrow for them.
  _table->setWordWrap(false);
  _table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  _table->verticalHeader()->setDefaultSectionSize(_table->fontMetrics().height() + 6);
  connect(_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MainWindow::OnTableSelection);
  // A single-shot timer of zero delay gathers requests: scrolling, a change of scope and a model
  // change within one turn of the event loop restart it, and the columns are measured once, after
  // the pending events.
  _fitColumnsTimer = new QTimer(this);
  _fitColumnsTimer->setSingleShot(true);
  _fitColumnsTimer->setInterval(0);
  connect(_fitColumnsTimer, &QTimer::timeout, this, &MainWindow::FitColumnsToRowsInView);
  connect(_table->verticalScrollBar(), &QScrollBar::valueChanged, _fitColumnsTimer, qOverload<>(&QTimer::start));
  // Enter and double-click both activate a row: the one activated, which is the current one.
  connect(_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &MainWindow::OnTableSelection);
  connect(_table, &QTableView::activated, this, [this](const QModelIndex& index) {
    // Rows, not cells, are tested and selected: OnTableSelection reads selectedRows, which returns
    // only rows selected across all their columns. Selecting here updates the session before
    // StartEditing runs.
    if (!_table->selectionModel()->isRowSelected(index.row(), QModelIndex())) {
      _table->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    StartEditing();
  });

  // What is not often read starts hidden; the column chooser shows it.
  _table->setColumnHidden(ParameterTableModel::DescriptionColumn, true);
  _table->setColumnHidden(ParameterTableModel::PrecisionsColumn, true);

  _scope = new TableScope(*_tableModel, *_tableRows, *_table, this);
  // The scope decides which rows the table holds, so new texts may be wider than the columns; the
  // fit waits for the timer rather than running within the signal.
  connect(_scope, &TableScope::scopeChanged, this, [this] { _fitColumnsTimer->start(); });
  _filterBar = new FilterBar(
      *_tableRows, [this](const QString& typed) { _scope->Filter(typed); }, this);
  connect(_filterBar, &FilterBar::filtered, this, [this] {
    ShowSessionSelection();
    // The rows laid out and the columns fitted now rather than after a first paint: a keystroke
    // paints the table once.
    _table->doItemsLayout();
    FitColumnsToRowsInView();
  });
  connect(_filterBar, &FilterBar::left, this, [this] { _table->setFocus(Qt::ShortcutFocusReason); });

  auto* splitter = new QSplitter(this);
  splitter->addWidget(_tree);
  splitter->addWidget(_table);
  // Width gained when the window grows is shared one part to the tree and three to the table: 400
  // more pixels give about 100 and 300.
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 3);
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_filterBar);
  column->addWidget(splitter, 1);
  setCentralWidget(central);
  // setTabOrder works only between widgets of one window, so it comes after all three have their
  // place in the central widget. Tab then goes from filter to tree to table.
  setTabOrder(_filterBar, _tree);
  setTabOrder(_tree, _table);

  // The replay borrows the window through two callbacks: the first asks whether unsaved changes
  // may go, the second brings the selection and the actions back in step with the session.
  _replay = new JournalReplay(JournalReplay::Parts{_controller, *_view, *_presenter, *this,
                                                   [this] { return MayDiscardChanges(); },
                                                   [this] {
                                                     ShowSessionSelection();
                                                     UpdateActions();
                                                   }},
                              this);
  connect(_replay, &JournalReplay::stateChanged, this, &MainWindow::UpdateActions);
  _recording = new JournalRecording(_controller, *_presenter, *this, this);
  // Repository work shares RunFileWork with opening and saving, so it has the same progress,
  // cancelling and messages. Its permission callback tests IsBusy first: RunFileWork runs a nested
  // event loop, and a second piece of work must not start inside the first.
  _repository = new RepositoryActions(
      RepositoryActions::Parts{
          _controller, *this, [this] { return !IsBusy() && MayDiscardChanges(); },
          [this](FileWork& work, const QString& label, const QString& cancelled, const QString& failureTitle) {
            return RunFileWork(work, label, cancelled, failureTitle);
          }},
      this);
  _conflicts = new ConflictRecovery(_controller, *_presenter, this, this);
  _lines = new LineActions(LineActions::Parts{_controller, *this, *_presenter}, this);
}

void MainWindow::CreateActions() {
  // Actions get no text here; Retranslate and, for Undo and Redo, UpdateActions write it. The
  // object name does not depend on the language, so an action can be found by it whatever the
  // menus say.
  auto make = [this](const char* name, const char* icon = nullptr) {
    auto* action = new QAction(icon ? ThemeIcon(icon) : QIcon(), QString(), this);
    action->setObjectName(name);
    return action;
  };
  _openAction = make("actionOpen", "document-open");
  _openAction->setShortcut(QKeySequence::Open);
  connect(_openAction, &QAction::triggered, this, &MainWindow::ChooseAndOpen);
  _saveAction = make("actionSave", "document-save");
  _saveAction->setShortcut(QKeySequence::Save);
  connect(_saveAction, &QAction::triggered, this, &MainWindow::SaveFile);
  _saveAsAction = make("actionSaveAs");
  // The platform's own key for Save As is none on a desktop without a theme: the common one is given.
  _saveAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  connect(_saveAsAction, &QAction::triggered, this, &MainWindow::ChooseAndSaveAs);
  _quitAction = make("actionQuit");
  _quitAction->setShortcut(QKeySequence::Quit);
  connect(_quitAction, &QAction::triggered, this, &QWidget::close);

  _undoAction = make("actionUndo", "edit-undo");
  _undoAction->setShortcut(QKeySequence::Undo);
  connect(_undoAction, &QAction::triggered, &_controller, &StudioController::Undo);
  _redoAction = make("actionRedo", "edit-redo");
  // Both common keys for Redo are given explicitly, so each works whatever the platform's own
  // standard key is.
  _redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  connect(_redoAction, &QAction::triggered, &_controller, &StudioController::Redo);

  // Each acts on the row the user is on, whether it is selected or only current.
  _editAction = make("actionEdit", "document-edit");
  _editAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  connect(_editAction, &QAction::triggered, this, [this] {
    SelectWhereTheUserIs();
    StartEditing();
  });
  // F2 on a value, title or description in the table edits that cell; elsewhere it opens the
  // panel, as Edit does.
  auto* editCell = make("actionEditCell");
  editCell->setShortcut(QKeySequence(Qt::Key_F2));
  // This action is in no menu and no tool bar. Adding it to the window is what makes its F2
  // shortcut live.
  addAction(editCell);
  connect(editCell, &QAction::triggered, this, [this] {
    SelectWhereTheUserIs();
    // SelectWhereTheUserIs has just run the selection slots, which end in UpdateActions, so the
    // state of Edit already speaks for the row now selected. It also keeps F2 quiet during a
    // command, a replay or file work.
    if (!_editAction->isEnabled()) return;
    // Both conditions are needed: the table keeps a current cell while the focus is in the tree,
    // and F2 there must open the panel instead of editing a cell the user is not on.
    if (QApplication::focusWidget() == _table && _tableActions->IsOnInPlaceColumn()) {
      _tableActions->EditCurrentCell();
      return;
    }
    StartEditing();
  });
  _findAction = make("actionFind", "edit-find");
  _findAction->setShortcut(QKeySequence::Find);
  connect(_findAction, &QAction::triggered, this, [this] { _filterBar->Focus(); });

  ParameterTableActions::Parts parts{_controller, *_view, *_presenter, *_table, *_tableRows, this, [this] {
                                       SelectWhereTheUserIs();
                                       StartEditing();
                                     }};
  _tableActions = new ParameterTableActions(std::move(parts), this);
  // After the table's own actions have moved the session's selection, the tree and the table are
  // brought to it; ShowSessionSelection holds back the selection slots, hence the separate
  // UpdateActions.
  connect(_tableActions, &ParameterTableActions::selectionMoved, this, [this] {
    ShowSessionSelection();
    UpdateActions();
  });
  _publishAction = make("actionPublish", "document-share");
  _publishAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(_publishAction, &QAction::triggered, this, [this] {
    SelectWhereTheUserIs();
    _controller.Publish();
  });
  _moveUpAction = make("actionMoveUp", "go-up");
  _moveUpAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
  connect(_moveUpAction, &QAction::triggered, this, [this] {
    SelectWhereTheUserIs();
    _controller.Move(MoveDirection::Up);
  });
  _moveDownAction = make("actionMoveDown", "go-down");
  _moveDownAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
  connect(_moveDownAction, &QAction::triggered, this, [this] {
    SelectWhereTheUserIs();
    _controller.Move(MoveDirection::Down);
  });
  // The modules' own commands, once they are loaded (ShowModuleCommands).
  _moduleCommands = new ModuleCommands(
      _controller, *this, [this] { SelectWhereTheUserIs(); }, this);
  _sortAction = make("actionSortByTitle", "view-sort-ascending");
  _sortAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  connect(_sortAction, &QAction::triggered, this, &MainWindow::SortByTitle);

  // The group is exclusive, as QActionGroup is by default: checking one language unchecks the
  // other. setChecked does not emit `triggered`, so marking the language of the settings below
  // does not call SetLanguage. Any locale but "fr" marks English.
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

  _helpAction = make("actionHelp", "help-contents");
  _helpAction->setShortcut(QKeySequence::HelpContents);
  connect(_helpAction, &QAction::triggered, this, &MainWindow::ShowHelp);
  _aboutAction = make("actionAbout");
  connect(_aboutAction, &QAction::triggered, this, [this] {
    QMessageBox::about(this, tr("About Zundrel Studio"),
                       tr("Zundrel Studio edits, publishes and reorders the parameters of a product through the "
                          "Zundrel module."));
  });
}

// Menus and tool bar share the same QAction objects, so enabling or renaming an action once in
// UpdateActions or Retranslate changes it in both. The helpers made in CreateViews and
// CreateActions must exist by now, as their actions are placed here. Titles stay empty until
// Retranslate.
void MainWindow::CreateMenus() {
  _fileMenu = menuBar()->addMenu(QString());
  _fileMenu->addActions({_openAction, _repository->OpenAction(), _saveAction, _saveAsAction});
  _fileMenu->addSeparator();
  _fileMenu->addActions({_lines->CompareAction(), _lines->MergeAction()});
  _fileMenu->addSeparator();
  _fileMenu->addActions({_tableActions->ExportAction(), _tableActions->ImportAction()});
  _fileMenu->addSeparator();
  _fileMenu->addActions(_recording->Actions());
  _fileMenu->addActions(_replay->Actions());
  _fileMenu->addSeparator();
  _fileMenu->addAction(_quitAction);

  _editMenu = menuBar()->addMenu(QString());
  _editMenu->addActions({_undoAction, _redoAction, _conflicts->ApplyAgainAction()});
  _editMenu->addSeparator();
  _editMenu->addActions({_tableActions->CopyAction(), _tableActions->PasteAction()});
  _editMenu->addSeparator();
  _editMenu->addAction(_findAction);

  _parameterMenu = menuBar()->addMenu(QString());
  _parameterMenu->addActions({_editAction, _publishAction});
  _parameterMenu->addSeparator();
  _parameterMenu->addActions({_moveUpAction, _moveDownAction, _sortAction});
  _parameterMenu->addSeparator();
  _parameterMenu->addAction(_tableActions->RecomputeAction());

  _viewMenu = menuBar()->addMenu(QString());
  _viewMenu->addAction(_scope->ShowAllAction());
  _viewMenu->addMenu(_tableActions->ColumnsMenu());

  _languageMenu = menuBar()->addMenu(QString());
  _languageMenu->addActions({_englishAction, _frenchAction});

  _helpMenu = menuBar()->addMenu(QString());
  _helpMenu->addActions({_helpAction, _aboutAction});

  _toolBar = addToolBar(QString());
  _toolBar->setObjectName("MainToolBar");
  _toolBar->addActions({_openAction, _saveAction});
  _toolBar->addSeparator();
  _toolBar->addActions({_undoAction, _redoAction});
  _toolBar->addSeparator();
  _toolBar->addActions({_editAction, _publishAction, _moveUpAction, _moveDownAction, _sortAction});
}

// Can be called again when more commands are offered: only the actions that AddOffered returns are
// appended, and the separators before them are added the first time alone. With nothing new the
// menus and the actions' states are left untouched.
void MainWindow::ShowModuleCommands() {
  // Read before AddOffered, which fills the list: asked afterwards, the first batch would no
  // longer look like the first and would get no separators.
  const bool first = _moduleCommands->Actions().empty();
  const std::vector<QAction*> added = _moduleCommands->AddOffered();
  if (added.empty()) return;
  if (first) {
    _parameterMenu->addSeparator();
    _toolBar->addSeparator();
  }
  for (QAction* action : added) {
    _parameterMenu->addAction(action);
    _toolBar->addAction(action);
  }
  UpdateActions();
}

// Runs from the constructor, from SetLanguage and from changeEvent, so it only sets texts and may
// be repeated. It ends with UpdateActions because the texts of Undo and Redo and the window title
// are composed there, and would otherwise keep the former language.
void MainWindow::Retranslate() {
  _fileMenu->setTitle(tr("&File"));
  _editMenu->setTitle(tr("&Edit"));
  _parameterMenu->setTitle(tr("&Parameter"));
  _languageMenu->setTitle(tr("&Language"));
  _helpMenu->setTitle(tr("&Help"));
  _viewMenu->setTitle(tr("&View"));
  _findAction->setText(tr("&Find Parameters..."));
  _helpAction->setText(tr("Zundrel &Help"));
  _filterBar->Retranslate();
  _conflicts->Retranslate();
  _scope->Retranslate();
  _tableActions->Retranslate();
  _moduleCommands->Retranslate();
  _toolBar->setWindowTitle(tr("Commands"));
  _openAction->setText(tr("&Open..."));
  _saveAction->setText(tr("&Save"));
  _saveAsAction->setText(tr("Save &As..."));
  _quitAction->setText(tr("&Quit"));
  _editAction->setText(tr("&Edit Parameter..."));
  _publishAction->setText(tr("&Publish..."));
  _moveUpAction->setText(tr("Move &Up"));
  _moveDownAction->setText(tr("Move &Down"));
  _sortAction->setText(tr("Sort by &Title"));
  // Each language is named in itself and not through tr, so a user can find their own whatever
  // language the window is in.
  _englishAction->setText(QStringLiteral("English"));
  _frenchAction->setText(QStringLiteral("Fran\u00e7ais"));
  _aboutAction->setText(tr("&About Zundrel Studio"));
  _recording->Retranslate();
  _replay->Retranslate();
  _repository->Retranslate();
  _lines->Retranslate();
  _treeModel->Retranslate();
  _tableModel->Retranslate();
  UpdateActions();
}

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) Retranslate();
  QMainWindow::changeEvent(event);
}

// ---- Following the controller ----

void MainWindow::UpdateTitle() {
  // The name is chosen in steps, each overriding the last: the file's name or "Untitled", then
  // "Copy of" for a product without a file that was copied from one, then the repository's
  // description. With the file /work/pump.zmodel.json the title is "pump.zmodel.json[*] - Zundrel
  // Studio"; Qt replaces [*] by its mark while setWindowModified is true and by nothing otherwise.
  const StudioSession& session = _controller.Session();
  QString name = session.GetFile().empty() ? tr("Untitled") : QFileInfo(ToQt(session.GetFile().string())).fileName();
  if (session.GetFile().empty() && !session.GetCopiedFrom().empty()) {
    name = tr("Copy of %1").arg(QFileInfo(ToQt(session.GetCopiedFrom().string())).fileName());
  }
  if (const qor::RepositoryProduct* repository = session.Repository()) {
    // Where the product lives, which revision the window shows and who commits from it (two
    // windows of one product tell themselves apart); never a password.
    const QString author = ToQt(session.CommitsAs());
    // A read-only product is told by the point it was opened at, one that can be committed by its
    // revision number.
    if (repository->ReadOnly())
      name = tr("%1, %2, read-only (%3)")
                 .arg(ToQt(repository->Shown()), ToQt(qor::DescribePoint(repository->Point())), author);
    else
      name = tr("%1 at revision %2 (%3)").arg(ToQt(repository->Shown())).arg(repository->Revision()).arg(author);
  }
  setWindowTitle(tr("%1[*] - Zundrel Studio").arg(name));
  setWindowModified(_controller.IsModified());
}

void MainWindow::ForgetMovePlaces() {
  // Both slots that follow the product call this before they reach UpdateActions, which asks
  // _moveOffers again: the answer must not rest on places from before the change.
  _moveOffers.Forget();
}

bool MainWindow::HasSelectedParameter() const {
  // The tree's objects are selected too, for the modules' commands that work on objects.
  QORBaseUnknown* first = _controller.Session().SelectedNode(0);
  return first && !qor::tree::IsObject(first);
}

// Three nested conditions rule most actions: `free` (no command, replay or file work), `idle`
// (free, with a product) and `parameter` (idle, with a parameter first in the selection). While an
// edit panel runs, `free` is false, so Open, Save, Edit and the moves all go grey together. It
// must be called after any change of these; the helpers receive the same flags through their
// Update.
void MainWindow::UpdateActions() {
  const StudioSession& session = _controller.Session();
  const bool replaying = _replay->IsReplaying();
  bool free = !session.IsCommandRunning() && !replaying && !IsBusy();
  bool idle = session.HasProduct() && free;
  bool parameter = idle && HasSelectedParameter();
  _openAction->setEnabled(free);
  _saveAction->setEnabled(idle);
  _saveAsAction->setEnabled(idle);
  _replay->Update(free);
  // Recording is given a wider condition than `free`: a running command does not stop it from
  // being started or ended, only a replay or file work does.
  _recording->Update(!replaying && !IsBusy());
  _tableActions->Update(idle);
  _moduleCommands->Update(idle);
  _conflicts->Update(idle);
  _editAction->setEnabled(parameter);
  _publishAction->setEnabled(parameter);
  // The offers are asked for only with a parameter selected; otherwise an empty Moves disables
  // both directions.
  const MoveOffers::Moves moves = parameter ? _moveOffers.For(_controller.Session()) : MoveOffers::Moves{};
  _moveUpAction->setEnabled(moves.up);
  _moveDownAction->setEnabled(moves.down);
  // Enabled without a selected parameter when the table model has rows, in agreement with
  // SortByTitle, which then selects the first of them itself.
  _sortAction->setEnabled(idle && (parameter || _tableModel->rowCount() > 0));

  // Undo and Redo do not use `free`: whether they are possible during a command is left to the
  // controller's own answer. A replay or file work forbids them here.
  bool canUndo = _controller.CanUndo() && !replaying && !IsBusy();
  bool canRedo = _controller.CanRedo() && !replaying && !IsBusy();
  _undoAction->setEnabled(canUndo);
  _redoAction->setEnabled(canRedo);
  _undoAction->setText(canUndo ? tr("&Undo %1").arg(ToQt(_controller.History().UndoLabel())) : tr("&Undo"));
  _redoAction->setText(canRedo ? tr("&Redo %1").arg(ToQt(_controller.History().RedoLabel())) : tr("&Redo"));
  UpdateTitle();
  _repository->Update(free);
  _lines->Update(free);
}

// Chooses what to show first, then fills the models, then selects. The object is the owner of the
// first selected path; if there is none, or the new product does not contain it, the root is
// taken. The selection is copied as paths, so it outlasts the changes of model below.
void MainWindow::OnProductReplaced() {
  ForgetMovePlaces();
  _repository->ProductReplaced();
  const qor::Product* product = _controller.Session().GetProduct();
  std::vector<std::string> selection = _controller.Session().GetSelection();
  std::string objectPath = selection.empty() ? std::string() : OwnerPath(selection.front());
  if (product && (objectPath.empty() || !product->Find(objectPath))) {
    objectPath = product->PathOf(product->GetRoot());
  }
  {
    // Filling the models clears and moves the selections of both views. Without this flag
    // OnTreeSelection and OnTableSelection would take that for the user's choice and overwrite the
    // session's selection. The rollback restores the former value on leaving the scope, so guards
    // can be nested.
    QScopedValueRollback<bool> following(_followingSelection, true);
    _treeModel->SetProduct(product);
    ExpandWithinBudget();
    _scope->Show(product, objectPath);
  }
  ShowSelection(objectPath, selection);
  FitColumnsToRowsInView();
  UpdateActions();
}

// Both models are brought up to date before ShowSessionSelection, which looks for rows in them;
// earlier it would find the rows from before the change.
void MainWindow::OnModelChanged(const qor::ProductChange& change) {
  ForgetMovePlaces();
  // The callback tells the tree model whether a holder's children are on display: the holder and
  // everything above it must be expanded. With A expanded and its child B folded, the answer is
  // true for A and false for B and for whatever lies under B.
  _treeModel->Refresh(change, [this](const QModelIndex& holder) {
    for (QModelIndex above = holder; above.isValid(); above = above.parent()) {
      if (!_tree->isExpanded(above)) return false;
    }
    return true;
  });
  _tableModel->Refresh(change);
  ShowSessionSelection();
  _fitColumnsTimer->start();
  UpdateActions();
}

// Brings tree and table to the session's selection without changing it. There are three ways: an
// object is shown with no row selected; an object whose rows the table does not hold goes by path
// through ShowSelection, which changes the scope; otherwise the rows are found straight from the
// nodes.
void MainWindow::ShowSessionSelection() {
  // The session's selection holds its nodes: rows follow them without looking paths up.
  const StudioSession& session = _controller.Session();
  QORBaseUnknown* first = session.SelectedNode(0);
  QScopedValueRollback<bool> following(_followingSelection, true);
  if (first && qor::tree::IsObject(first)) {
    // An object selected in the tree shows its parameters, none of them selected.
    ShowSelection(session.GetProduct()->PathOf(first), {});
    return;
  }
  // With nothing selected the object the table already shows is kept, so clearing the selection
  // does not move the user elsewhere.
  QORBaseUnknown* object = first ? qor::tree::OwnerOf(first) : _tableModel->GetObject();
  if (!object || !_tableModel->ShowsRowsOf(object)) {
    ShowSelection(object ? session.GetProduct()->PathOf(object) : _scope->ObjectPath(), session.GetSelection());
    return;
  }
  // The current row is a hint of where to start looking, -1 when there is none.
  const int near = _table->currentIndex().isValid() ? _table->currentIndex().row() : -1;
  QItemSelection rows;
  int firstRow = -1;
  for (std::size_t index = 0; index < session.GetSelection().size(); ++index) {
    const int row = _tableRows->RowOfNode(session.SelectedNode(index), near);
    // A selected node that the filter hides has no row and is passed over; it stays in the
    // session's selection. If three nodes give the rows 4, -1 and 7, rows 4 and 7 are selected and
    // 4 becomes current.
    if (row < 0) continue;
    if (firstRow < 0) firstRow = row;
    rows.select(_tableRows->index(row, 0), _tableRows->index(row, ParameterTableModel::ColumnCount - 1));
  }
  _table->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
  if (firstRow >= 0) {
    const int column = std::max(_table->currentIndex().column(), 0);
    // NoUpdate moves the current index without touching the selection just made; the default would
    // reduce several rows to one. The column is kept, so the user stays in the same column after a
    // change.
    _table->selectionModel()->setCurrentIndex(_tableRows->index(firstRow, column), QItemSelectionModel::NoUpdate);
    ScrollTableToRow(firstRow);
  }
  QModelIndex node = _treeModel->IndexOfNode(first ? first : object, firstRow);
  // Climbs to the root and keeps the outermost folded holder. If A holds B, B holds the node and
  // both are folded, `node` becomes B and then A, so A is selected. scrollTo unfolds the parents
  // of its target, which this avoids.
  for (QModelIndex above = node.parent(); above.isValid(); above = above.parent()) {
    if (!_tree->isExpanded(above)) node = above;
  }
  if (!node.isValid()) return;
  _tree->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
  _tree->scrollTo(node);
}

// Unfolds level by level, so the budget goes to the upper levels first. The root is expanded
// whatever its size. With 1200 rows under it `shown` is 1201: a child of 900 rows would make 2101
// and stays folded, while a later one of 300 makes 1501 and is expanded.
void MainWindow::ExpandWithinBudget() {
  // Rows a tree shows expanded at first: a few screens. A product of a million parameters opens
  // with its root expanded and the rest folded.
  constexpr int kBudget = 2000;
  QModelIndex root = _treeModel->index(0, 0);
  if (!root.isValid()) return;
  _tree->expand(root);
  int shown = 1 + _treeModel->rowCount(root);
  std::vector<QModelIndex> waiting{root};
  for (std::size_t next = 0; next < waiting.size(); ++next) {
    // Copied, not referenced: push_back below can move the vector's storage. The loop goes by
    // position for the same reason, as the list grows while it is walked.
    const QModelIndex holder = waiting[next];
    const int rows = _treeModel->rowCount(holder);
    // Aggregations are looked for among the parameters of holders small enough to show whole;
    // in the others only the sub-objects and the publications, which follow the parameters.
    const int first = rows <= kBudget ? 0 : _treeModel->ParameterRows(holder);
    for (int row = first; row < rows; ++row) {
      const QModelIndex child = _treeModel->index(row, 0, holder);
      const int childRows = _treeModel->rowCount(child);
      // Goes on to the next child rather than stopping: a smaller sibling further down may still
      // fit in what is left of the budget.
      if (childRows == 0 || shown + childRows > kBudget) continue;
      _tree->expand(child);
      shown += childRows;
      waiting.push_back(child);
    }
  }
}

// Measures only the rows in view, so its cost does not grow with the product; scrolling calls it
// again through the timer. The columns before PublishedColumn are fitted, and they are only
// widened: a column the user has made wider is not narrowed.
void MainWindow::FitColumnsToRowsInView() {
  const int rows = _tableRows->rowCount();
  if (rows == 0) return;
  int first = std::max(_table->rowAt(0), 0);
  // rowAt gives -1 below the last row too, so the estimate that follows also serves a table
  // shorter than its viewport. With 10 rows of height 20 and a viewport of 600 it gives min(9, 0 +
  // 30), which is 9, the last row.
  int last = _table->rowAt(_table->viewport()->height() - 1);
  // Before the table is laid out it knows no rows in view: a screenful from the top stands in.
  if (last < 0) {
    const int rowHeight = std::max(_table->verticalHeader()->defaultSectionSize(), 1);
    last = std::min(rows - 1, first + std::max(_table->viewport()->height(), 600) / rowHeight);
  }
  const QFontMetrics metrics = _table->fontMetrics();
  const int padding = 2 * _table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, _table) + 12;
  QHeaderView* header = _table->horizontalHeader();
  for (int column = 0; column < ParameterTableModel::PublishedColumn; ++column) {
    int wanted = header->sectionSizeHint(column);
    for (int row = first; row <= last; ++row) {
      QModelIndex cell = _tableRows->index(row, column);
      // A cell with a font of its own is measured with it: bold text is wider than the table's
      // font would suggest.
      QFont font = cell.data(Qt::FontRole).isValid() ? cell.data(Qt::FontRole).value<QFont>() : _table->font();
      wanted = std::max(wanted, QFontMetrics(font).horizontalAdvance(cell.data().toString()) + padding);
    }
    // Widths follow what is in view but do not jump for one very long text.
    wanted = std::min(wanted, 60 * metrics.averageCharWidth());
    if (wanted > header->sectionSize(column)) header->resizeSection(column, wanted);
  }
}

// Shows an object's parameters and selects the given rows, by path; the tree and the session are
// left alone. Paths without a row are skipped, and when none is found the table's selection is
// cleared.
void MainWindow::ShowTable(const std::string& objectPath, const std::vector<std::string>& parameterPaths) {
  QScopedValueRollback<bool> following(_followingSelection, true);
  if (_scope->ChooseObject(objectPath)) _fitColumnsTimer->start();
  // Rows are looked for from the current one: the selection is usually where the user is.
  const int near = _table->currentIndex().isValid() ? _table->currentIndex().row() : -1;
  QItemSelection rows;
  int firstRow = -1;
  for (const std::string& path : parameterPaths) {
    int row = _tableRows->RowOf(path, near);
    if (row < 0) continue;
    if (firstRow < 0) firstRow = row;
    rows.select(_tableRows->index(row, 0), _tableRows->index(row, ParameterTableModel::ColumnCount - 1));
  }
  _table->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
  if (firstRow >= 0) {
    _table->selectionModel()->setCurrentIndex(_tableRows->index(firstRow, 0), QItemSelectionModel::NoUpdate);
    ScrollTableToRow(firstRow);
    return;
  }
  // An object chosen while every parameter is shown: its own come into view.
  const qor::Product* product = _controller.Session().GetProduct();
  if (!product || !_tableModel->IsProductWide() || objectPath.empty()) return;
  // FirstRowOf counts rows of the model and RowOfSource turns that into a row of the filtered
  // table. A negative result means no such row is shown, and the table then stays where it is.
  const int first = _tableRows->RowOfSource(_tableModel->FirstRowOf(product->Find(objectPath)));
  if (first >= 0) ScrollTableToRow(first);
}

void MainWindow::ScrollTableToRow(int row) {
  // Up or down only: the columns the user looks at (the ids on the left) stay where they are.
  const int across = _table->horizontalScrollBar()->value();
  _table->scrollTo(_tableRows->index(row, std::max(_table->currentIndex().column(), 0)));
  _table->horizontalScrollBar()->setValue(across);
}

void MainWindow::ShowSelection(const std::string& objectPath, const std::vector<std::string>& parameterPaths) {
  // The table goes first because SelectTreeNode takes the table's current row as its hint.
  // ShowTable's own guard has ended when it returns, so the tree step needs another.
  ShowTable(objectPath, parameterPaths);
  QScopedValueRollback<bool> following(_followingSelection, true);
  SelectTreeNode(parameterPaths.empty() ? objectPath : parameterPaths.front());
}

// Callers must hold _followingSelection, as both do: otherwise the change of the tree's selection
// would return through OnTreeSelection and replace several selected parameters by one. An unknown
// path leaves the tree as it is.
void MainWindow::SelectTreeNode(const std::string& path) {
  const int near = _table->currentIndex().isValid() ? _table->currentIndex().row() : -1;
  QModelIndex index = _treeModel->IndexOfPath(path, near);
  if (!index.isValid()) return;
  // A node inside a folded holder is shown by its outermost folded holder: unfolding a holder of
  // many rows is the user's choice.
  for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) {
    if (!_tree->isExpanded(above)) index = above;
  }
  _tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  _tree->scrollTo(index);
}

// Carries the user's choice in the tree to the controller and the table. A parameter is selected
// by its path and the table shows its owner's rows with that one selected; an object is selected
// itself and the table shows its rows with none selected.
void MainWindow::OnTreeSelection() {
  if (_followingSelection) return;
  QModelIndexList selected = _tree->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return;
  QModelIndex index = selected.front();
  TreeNodeKind kind = _treeModel->KindOf(index);
  std::string path = _treeModel->PathOf(index);
  // The Publications row only groups others: neither the session's selection nor the table
  // changes.
  if (kind == TreeNodeKind::Publications) return;
  std::vector<std::string> parameters;
  std::string objectPath = path;
  if (IsParameterNode(kind)) {
    parameters.push_back(path);
    objectPath = OwnerPath(path);
  }
  // An object is selected as the object it is, for the commands that work on objects (a module's);
  // the table shows its parameters, none of them selected.
  _controller.Select(kind == TreeNodeKind::Object ? std::vector<std::string>{path} : parameters);
  ShowTable(objectPath, parameters);
  UpdateActions();
}

// Carries the user's choice in the table to the controller and the tree. Order matters in the
// result: with rows 2, 5 and 9 selected and 5 current, the paths go out as 5, 2, 9, and the edit
// panel opens on 5.
void MainWindow::OnTableSelection() {
  if (_followingSelection) return;
  std::vector<std::string> paths;
  QModelIndexList rows = _table->selectionModel()->selectedRows();
  // selectedRows promises no order, so the rows are sorted to make the result depend on the table
  // and not on the order of clicks.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  // The current row comes first: it is the one the commands act on.
  QModelIndex current = _table->currentIndex();
  // The current row may be unselected, for instance after a Ctrl+click that takes it out of the
  // selection; it is then not sent at all.
  if (current.isValid() && _table->selectionModel()->isRowSelected(current.row(), QModelIndex())) {
    paths.push_back(_tableRows->PathAt(current.row()));
  }
  for (const QModelIndex& row : rows) {
    std::string path = _tableRows->PathAt(row.row());
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  }
  _controller.Select(paths);
  QScopedValueRollback<bool> following(_followingSelection, true);
  // With no row selected the tree goes back to the object the table is showing.
  SelectTreeNode(paths.empty() ? _scope->ObjectPath() : paths.front());
  UpdateActions();
}

void MainWindow::StartEditing() {
  // When the command does not start there is no new panel, and touching the front dialog could
  // change the focus in another one.
  if (_controller.Edit().result != StartResult::Started) return;
  // The panel opens ready for a new value: what a person edits most.
  QDialog* panel = _view->FrontDialog();
  // The value field is found by its object name, and a panel without one keeps its own focus.
  // isVisibleTo asks whether the field would show once the panel does, so the answer holds even if
  // the panel is not on screen yet.
  auto* value = panel ? panel->findChild<QLineEdit*>(QStringLiteral("PlmParamValueEditor")) : nullptr;
  if (!value || !value->isVisibleTo(panel) || !value->isEnabled()) return;
  value->setFocus(Qt::OtherFocusReason);
  value->selectAll();
}

// Makes the current row the selected one before a command runs, since the keyboard can move the
// current row without selecting it. The tree counts only while it has the focus; from anywhere
// else, such as the filter bar, the table's current row is taken. The selection slots run within
// select(), so the session is up to date on return.
void MainWindow::SelectWhereTheUserIs() {
  QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == _tree || _tree->isAncestorOf(focus))) {
    QModelIndex current = _tree->currentIndex();
    if (current.isValid() && !_tree->selectionModel()->isSelected(current))
      _tree->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    return;
  }
  QModelIndex current = _table->currentIndex();
  if (!current.isValid()) return;
  if (!_table->selectionModel()->isRowSelected(current.row(), QModelIndex())) {
    _table->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else if (_tableRows->NodeAt(current.row()) != _controller.Session().SelectedNode(0)) {
    // Among several rows selected, the current one comes first.
    OnTableSelection();
  }
}

// The controller sorts from a selected parameter. When none is selected, the first row of the
// table model names the object to sort; it is taken from the model and not from the filtered rows,
// so a filter that hides everything does not prevent sorting.
void MainWindow::SortByTitle() {
  SelectWhereTheUserIs();
  // Sorting an object shown without a selected parameter sorts its parameters all the same.
  if (!HasSelectedParameter() && _tableModel->rowCount() > 0) {
    _controller.Select({_tableModel->PathAt(0)});
  }
  _controller.SortByTitle();
}

// ---- Files ----

void MainWindow::ReportModuleLoadFailure(const QString& message) {
  ReportError(tr("Cannot load the module"), message);
  // The message goes away once it is closed; the status bar keeps the consequence in sight until
  // another status replaces it.
  statusBar()->showMessage(tr("The module is not loaded: parameters cannot be edited."));
}

void MainWindow::ReportError(const QString& title, const QString& text) {
  _presenter->ShowMessage(this, MessageIcon::Error, title, text);
}

// True means the caller may replace or close the product. Choosing Save gives SaveFile's own
// result, so a save that fails or is cancelled counts as a refusal and the changes are kept.
bool MainWindow::MayDiscardChanges() {
  if (!_controller.IsModified()) return true;
  SaveAnswer answer =
      _presenter->AskToSave(this, tr("Unsaved changes"), tr("The product has unsaved changes. Save them first?"));
  if (answer == SaveAnswer::Cancel) return false;
  if (answer == SaveAnswer::Discard) return true;
  return SaveFile();
}

// Follows the work to its end in a nested event loop and tells the outcome; it does not start the
// work. True only when the work succeeded, so callers can use the result straight away. On
// cancelling or failure the user has already been told and the caller has only to stop.
bool MainWindow::RunFileWork(FileWork& work, const QString& label, const QString& cancelled,
                             const QString& failureTitle) {
  // Raised before UpdateActions so that opening, saving, editing and undoing are disabled: the
  // nested loop below delivers user events, and one of these could otherwise begin in the middle
  // of the work.
  _busy = true;
  UpdateActions();
  {
    // Small files end before the dialog would show: it appears only for work that takes a while.
    // It goes before anything is said about the outcome: a progress dialog only put away still
    // shows itself once its delay is up, over the message and with nothing left to close it.
    QProgressDialog progress(label, tr("Cancel"), 0, 1000, this);
    progress.setObjectName("FileProgress");
    progress.setWindowTitle(tr("Zundrel Studio"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // By default the dialog resets and hides itself when it reaches its maximum of 1000, which can
    // come before the work has really ended. Here it stays until it is put away below.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    QEventLoop loop;
    // If the work has ended before the loop starts, quit would have no effect and the loop would
    // never return; that is why IsFinished is asked before exec.
    connect(&work, &FileWork::finished, &loop, &QEventLoop::quit);
    // Cancelling does not leave the loop: the wait goes on until `finished`, and WasCancelled is
    // asked only then, so the work object is not let go while it is still busy.
    connect(&progress, &QProgressDialog::canceled, &loop, [&work, &progress] {
      work.Cancel();
      progress.setLabelText(tr("Cancelling..."));
    });
    QTimer follow;
    connect(&follow, &QTimer::timeout, &progress, [&work, &progress] {
      // The fraction is shown in thousandths, 0.425 as 425, refreshed every 50 ms. After a cancel
      // the bar is no longer moved.
      if (!progress.wasCanceled()) progress.setValue(static_cast<int>(work.Fraction() * 1000));
    });
    follow.start(50);
    // The window goes on answering (painting, resizing, the Cancel button) while the work runs.
    if (!work.IsFinished()) loop.exec();
    follow.stop();
    // Closing the dialog would say "cancel": it is only put away, then destroyed with its timers.
    progress.disconnect();
    progress.hide();
  }
  // Lowered before the outcome is told and before the caller takes the result, so what follows
  // finds the window ready again.
  _busy = false;
  UpdateActions();
  // Asked before Succeeded: cancelled work did not succeed either, but it deserves a line in the
  // status bar and not an error message.
  if (work.WasCancelled()) {
    statusBar()->showMessage(cancelled);
    return false;
  }
  if (!work.Succeeded()) {
    ReportError(failureTitle, ToQt(work.Error()));
    return false;
  }
  return true;
}

// The new product is read in full before the shown one is given up: Adopt runs only after success,
// so a failed or cancelled opening changes nothing. IsBusy is tested first, so the user is not
// asked about changes for an opening that cannot begin.
bool MainWindow::OpenFile(const QString& file) {
  if (IsBusy() || !MayDiscardChanges()) return false;
  std::unique_ptr<FileWork> work = FileWork::Load(file.toStdString());
  const QString name = QFileInfo(file).fileName();
  if (!RunFileWork(*work, tr("Opening %1...").arg(name),
                   tr("Opening %1 cancelled; the product shown is unchanged.").arg(name),
                   tr("Cannot open the product")))
    return false;
  _controller.Adopt(work->TakeProduct(), file);
  return true;
}

bool MainWindow::SaveFile() {
  if (_controller.Session().GetFile().empty()) {
    ChooseAndSaveAs();
    // ChooseAndSaveAs returns nothing, so the outcome is read from the product: still modified
    // means the dialog was cancelled or the save failed.
    return !_controller.IsModified();
  }
  return SaveFileAs(ToQt(_controller.Session().GetFile().string()));
}

bool MainWindow::SaveFileAs(const QString& file) {
  const qor::Product* product = _controller.Session().GetProduct();
  // Refused without a message; the actions that lead here are disabled in both cases.
  if (IsBusy() || !product) return false;
  std::unique_ptr<FileWork> work = FileWork::Save(*product, file.toStdString());
  const QString name = QFileInfo(file).fileName();
  if (!RunFileWork(*work, tr("Saving %1...").arg(name), tr("Saving %1 cancelled; the file is unchanged.").arg(name),
                   tr("Cannot save the product")))
    return false;
  // Told only after the file is written, so a failed or cancelled save leaves the session with its
  // former file and its unsaved changes.
  _controller.SavedAs(file);
  return true;
}

void MainWindow::ChooseAndOpen() {
  QString folder = QFileInfo(ToQt(_controller.Session().GetFile().string())).absolutePath();
  QString file = QFileDialog::getOpenFileName(this, tr("Open Product"), folder, ModelFilter());
  // An empty name is how the dialog reports that it was cancelled.
  if (!file.isEmpty()) OpenFile(file);
}

void MainWindow::ChooseAndSaveAs() {
  const StudioSession& session = _controller.Session();
  // A product copied from a file has none of its own yet: the original's path is proposed as the
  // starting point.
  QString current = ToQt(session.GetFile().empty() ? session.GetCopiedFrom().string() : session.GetFile().string());
  QString file = _presenter->AskForSaveFile(this, tr("Save Product As"), current, ModelFilter());
  if (!file.isEmpty()) SaveFileAs(file);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (IsBusy()) {
    // The file being read or written is waited for: the window cannot go before it.
    event->ignore();
    return;
  }
  // The replay ends before the question about unsaved changes, so the answer concerns a product
  // that no longer changes under it. Recording stops only once closing is certain: answering
  // Cancel leaves it running.
  _replay->Finish();
  if (!MayDiscardChanges()) {
    event->ignore();
    return;
  }
  _controller.StopRecording();
  event->accept();
}

// ---- Language ----

void MainWindow::SetLanguage(const std::string& locale) {
  // The session's locale and the translations change before Retranslate, which reads its texts
  // through tr. The LanguageChange event that Qt delivers later runs Retranslate a second time and
  // sets the same texts.
  _controller.SetLocale(locale);
  bool translated = _translations.Apply(locale);
  // Qt tells the windows of the new language later, through posted events: the window's own
  // texts change now.
  Retranslate();
  if (!translated) statusBar()->showMessage(tr("No translation for %1.").arg(ToQt(locale)));
  (locale == "fr" ? _frenchAction : _englishAction)->setChecked(true);
}

void MainWindow::ShowHelp() {
  // Made at the first request and then kept as the window's child, so later requests reuse it. The
  // guide is chosen at each request, in the language of the settings at that time.
  if (!_help) _help = new HelpWindow(this);
  _help->ShowGuide(_controller.Session().GetSettings().locale);
}

} // namespace studio
