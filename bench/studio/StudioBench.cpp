// The studio on the offscreen platform: opening and showing the edit panel of a length with
// 100,000 authorized values, against a plain combo showing the same 100,000 lines filled with one
// insertItems call; showing a product of N parameters against the platform loading it, with the
// memory each holds; the commands on an owner of 100 parameters in products of 1,000 and
// 100,000; a keystroke in the filter box over a table of 1,000,000 parameters; a key press that
// moves to the next row of that table; and the table showing every parameter of the product.
#include "ModelTexts.h"
#include "studio/StudioProducts.h"

#include "FilterBar.h"
#include "MainWindow.h"
#include "ParameterFilterModel.h"
#include "ParameterTableModel.h"

#include "MessagePresenter.h"
#include "QtUiView.h"
#include "StudioController.h"

#include "Parameters/QORParameterServices.h"
#include "Platform/ModuleLoader.h"
#include "Platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 100'000;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// The lines the panel's combo shows for the benchmark's authorized values.
QStringList PanelLines(int count) {
  QStringList lines;
  lines.reserve(count);
  for (double number : bench::ShownNumbers(count))
    lines.append(QString::fromStdString(QORCkeNumbersDisplay::DoubleToUString(number, 9, 0, false).Utf8()));
  return lines;
}

void BM_PlainComboShow(benchmark::State& state) {
  const QStringList lines = PanelLines(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto combo = std::make_unique<QComboBox>();
    const Clock::time_point start = Clock::now();
    combo->insertItems(0, lines);
    combo->show();
    QApplication::processEvents();
    state.SetIterationTime(SecondsSince(start));
    if (combo->count() != state.range(0)) return state.SkipWithError("the combo lost lines");
  }
}
BENCHMARK(BM_PlainComboShow)->Arg(kLines)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Points the platform at the build tree and loads the module, once: "" when loaded, else why not.
const std::string& PreparedPlatform() {
  static const std::string error = [] {
    qor::PlatformSettings& settings = qor::Settings();
    settings.resourceDir = qor::DefaultResourceDir();
    settings.modulePath = qor::DefaultModulePath();
    const qor::ModuleLoadResult loaded = qor::LoadModule("Zundrel");
    return loaded.ok ? std::string() : loaded.message;
  }();
  return error;
}

/// The module loaded, the view of a window attached, and a product file to open.
class StudioFixture {
public:
  StudioFixture() : _view(&_window, &_presenter) {
    _error = PreparedPlatform();
    _view.Attach();
    _view.SetUserEventListener([this](const studio::UserEvent& event) { _controller.OnUserEvent(event); });
    _window.resize(400, 300);
    _window.show();
  }
  ~StudioFixture() {
    _controller.Session().EndCommands();
    QApplication::processEvents();
    _view.Detach();
  }

  /// Opens a product holding `modelText`; false (with Error() set) when it cannot.
  bool Open(const std::string& modelText) {
    if (!_error.empty()) return false;
    const QString file = _folder.filePath("product.zmodel.json");
    std::ofstream(file.toStdString(), std::ios::binary) << modelText;
    QString error;
    if (!_controller.Open(file, error)) _error = error.toStdString();
    return _error.empty();
  }
  const std::string& Error() const { return _error; }
  studio::StudioController& Controller() { return _controller; }
  studio::QtUiView& View() { return _view; }

private:
  std::string _error;
  QTemporaryDir _folder;
  QWidget _window;
  studio::RecordingPresenter _presenter;
  studio::StudioController _controller;
  studio::QtUiView _view;
};

void BM_StudioOpenPanel(benchmark::State& state) {
  StudioFixture studio;
  if (!studio.Open(bench::LengthWithAuthorizedValues(static_cast<int>(state.range(0)))))
    return state.SkipWithError(studio.Error().c_str());
  for (auto _ : state) {
    studio.Controller().Select({bench::kLengthPath});
    const Clock::time_point start = Clock::now();
    studio.Controller().Edit();
    QApplication::processEvents();
    state.SetIterationTime(SecondsSince(start));
    QDialog* dialog = studio.View().FrontDialog();
    if (!dialog || !dialog->isVisible()) return state.SkipWithError("the panel was not shown");
    auto* combo = dialog->findChild<QComboBox*>("AuthValuesCombo");
    if (!combo || combo->count() != state.range(0)) return state.SkipWithError("the panel's combo lacks lines");
    studio.Controller().Session().EndCommands();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_StudioOpenPanel)->Arg(kLines)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Showing a product of N parameters ----

/// Bytes malloc has handed out and not taken back. The program keeps one arena for every thread
/// (see main), so that a load off the window's thread counts too.
long long HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
}

/// Runs the window's events until none is left, then paints the tree and the table as a screen
/// would: what a user sees is there.
void SettleAndPaint(studio::MainWindow& window) {
  for (int round = 0; round < 3; ++round)
    QApplication::processEvents();
  window.Tree().viewport()->repaint();
  window.Table().viewport()->repaint();
}

/// The studio's main window with its controller, as the program makes them.
class StudioWindow {
public:
  StudioWindow() {
    if (const std::string& error = PreparedPlatform(); !error.empty()) _error = error;
    _window = std::make_unique<studio::MainWindow>(_controller, _presenter);
    _window->resize(1100, 640);
    _window->show();
    QApplication::processEvents();
  }
  ~StudioWindow() {
    _window.reset();
    QApplication::processEvents();
  }
  StudioWindow(const StudioWindow&) = delete;
  StudioWindow& operator=(const StudioWindow&) = delete;

  bool Open(const std::filesystem::path& file) {
    if (!_error.empty()) return false;
    if (file.empty()) _error = "the model file cannot be written";
    if (_error.empty() && !_window->OpenFile(QString::fromStdString(file.string()))) {
      _error =
          _presenter.GetShown().empty() ? "the product did not open" : _presenter.GetShown().back().text.toStdString();
    }
    SettleAndPaint(*_window);
    return _error.empty();
  }
  /// Opens the product `URL#ROOT` of a repository as File > Open from Repository does, once it has
  /// been read: the window shows it and its OKs commit revisions.
  bool OpenRepository(const std::string& product) {
    if (!_error.empty()) return false;
    QString error;
    if (product.empty())
      _error = "the repository cannot be made";
    else if (!_controller.OpenRepository(QString::fromStdString(product), error))
      _error = error.toStdString();
    SettleAndPaint(*_window);
    return _error.empty();
  }
  const std::string& Error() const { return _error; }
  studio::MainWindow& Window() { return *_window; }
  studio::StudioController& Controller() { return _controller; }

  /// Selects `path` as a click in the table does.
  void Select(const std::string& path) {
    _controller.Select({path});
    _window->ShowSelection(studio::OwnerPath(path), {path});
  }
  bool Trigger(const char* action) {
    QAction* found = _window->findChild<QAction*>(action);
    if (!found || !found->isEnabled()) return false;
    found->trigger();
    SettleAndPaint(*_window);
    return true;
  }
  /// Edit, a value typed in the value field, OK: true when the command ended.
  bool EditAndOk(const QString& typed) {
    _controller.Edit();
    QApplication::processEvents();
    QDialog* dialog = _window->View().FrontDialog();
    auto* value = dialog ? dialog->findChild<QLineEdit*>("PlmParamValueEditor") : nullptr;
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>("FrameButtons") : nullptr;
    if (!value || !buttons || !buttons->button(QDialogButtonBox::Ok)) return false;
    value->setText(typed);
    emit value->textEdited(typed);
    emit value->editingFinished();
    buttons->button(QDialogButtonBox::Ok)->click();
    SettleAndPaint(*_window);
    return !_controller.Session().IsCommandRunning();
  }
  /// Publish, the proposed name, OK: true when the command ended.
  bool PublishAndOk() {
    _controller.Publish();
    QApplication::processEvents();
    QDialog* dialog = _window->View().FrontDialog();
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>("FrameButtons") : nullptr;
    if (!buttons || !buttons->button(QDialogButtonBox::Ok)) return false;
    buttons->button(QDialogButtonBox::Ok)->click();
    SettleAndPaint(*_window);
    return !_controller.Session().IsCommandRunning();
  }

private:
  std::string _error;
  studio::RecordingPresenter _presenter;
  studio::StudioController _controller;
  std::unique_ptr<studio::MainWindow> _window;
};

void ShowSizes(benchmark::internal::Benchmark* benchmark) {
  for (int size : {10'000, 100'000, 1'000'000})
    benchmark->Arg(size);
  benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
}

void BM_PlatformLoadProduct(benchmark::State& state) {
  const std::filesystem::path& file = bench::studio::ProductFile(static_cast<int>(state.range(0)));
  if (file.empty()) return state.SkipWithError("the model file cannot be written");
  for (auto _ : state) {
    const long long before = HeapInUse();
    const Clock::time_point start = Clock::now();
    std::string error;
    std::unique_ptr<qor::Product> product = qor::Product::Load(file, error);
    state.SetIterationTime(SecondsSince(start));
    if (!product) return state.SkipWithError(error.c_str());
    state.counters["bytes_held"] = static_cast<double>(HeapInUse() - before);
  }
}
BENCHMARK(BM_PlatformLoadProduct)->Apply(ShowSizes);

void BM_StudioShowProduct(benchmark::State& state) {
  const std::filesystem::path& file = bench::studio::ProductFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    StudioWindow studio;
    const long long before = HeapInUse();
    const Clock::time_point start = Clock::now();
    const bool opened = studio.Open(file);
    state.SetIterationTime(SecondsSince(start));
    if (!opened) return state.SkipWithError(studio.Error().c_str());
    if (studio.Window().TableModel().rowCount() == 0) return state.SkipWithError("the table shows no row");
    state.counters["bytes_held"] = static_cast<double>(HeapInUse() - before);
  }
}
BENCHMARK(BM_StudioShowProduct)->Apply(ShowSizes);

// ---- Commands on an owner of 100 parameters ----

void CommandSizes(benchmark::internal::Benchmark* benchmark) {
  for (int size : {1'000, 100'000})
    benchmark->Arg(size);
  benchmark->UseManualTime()->Unit(benchmark::kMillisecond);
}

/// A window on the product of `state.range(0)` parameters with the edited parameter selected;
/// null (the benchmark skipped) when it cannot open.
std::unique_ptr<StudioWindow> OpenForCommands(benchmark::State& state) {
  auto studio = std::make_unique<StudioWindow>();
  if (!studio->Open(bench::studio::ProductFile(static_cast<int>(state.range(0))))) {
    state.SkipWithError(studio->Error().c_str());
    return nullptr;
  }
  studio->Select(bench::studio::kEditedPath);
  return studio;
}

void BM_StudioEditOk(benchmark::State& state) {
  std::unique_ptr<StudioWindow> studio = OpenForCommands(state);
  if (!studio) return;
  int round = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const bool ended = studio->EditAndOk(++round % 2 ? QStringLiteral("60") : QStringLiteral("70"));
    state.SetIterationTime(SecondsSince(start));
    if (!ended) return state.SkipWithError("the edit did not end");
  }
}
BENCHMARK(BM_StudioEditOk)->Apply(CommandSizes);

/// The same edit on the product opened from an SQLite repository: the OK commits a revision, as
/// the web page's does (bench/WebBench.cpp edits the same product in the same kind of store).
void BM_StudioEditOkCommitted(benchmark::State& state) {
  StudioWindow studio;
  const std::string& url = bench::studio::ProductRepository(static_cast<int>(state.range(0)));
  if (!studio.OpenRepository(url.empty() ? url : url + "#Bracket")) return state.SkipWithError(studio.Error().c_str());
  studio.Select(bench::studio::kEditedPath);
  const qor::RepositoryProduct* repository = studio.Controller().Session().Repository();
  const std::int64_t first = repository ? repository->Revision() : 0;
  // The runs of this benchmark edit one repository: each types what the last did not.
  static int typed = 0;
  int round = 0;
  for (auto _ : state) {
    ++round;
    const Clock::time_point start = Clock::now();
    const bool ended = studio.EditAndOk(++typed % 2 ? QStringLiteral("60") : QStringLiteral("70"));
    state.SetIterationTime(SecondsSince(start));
    if (!ended) return state.SkipWithError("the edit did not end");
  }
  // Each OK must have made a revision, or the figure is not that of a commit.
  if (!repository || repository->Revision() != first + round) state.SkipWithError("an OK did not commit a revision");
}
BENCHMARK(BM_StudioEditOkCommitted)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StudioPublish(benchmark::State& state) {
  std::unique_ptr<StudioWindow> studio = OpenForCommands(state);
  if (!studio) return;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const bool ended = studio->PublishAndOk();
    state.SetIterationTime(SecondsSince(start));
    if (!ended || !studio->Controller().CanUndo()) return state.SkipWithError("the publication was not made");
    studio->Controller().Undo();
  }
}
BENCHMARK(BM_StudioPublish)->Apply(CommandSizes);

void BM_StudioMove(benchmark::State& state) {
  std::unique_ptr<StudioWindow> studio = OpenForCommands(state);
  if (!studio) return;
  int round = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const bool moved = studio->Trigger(++round % 2 ? "actionMoveUp" : "actionMoveDown");
    state.SetIterationTime(SecondsSince(start));
    if (!moved) return state.SkipWithError("the parameter cannot move");
  }
}
BENCHMARK(BM_StudioMove)->Apply(CommandSizes);

void BM_StudioSort(benchmark::State& state) {
  std::unique_ptr<StudioWindow> studio = OpenForCommands(state);
  if (!studio) return;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const bool sorted = studio->Trigger("actionSortByTitle");
    state.SetIterationTime(SecondsSince(start));
    if (!sorted || !studio->Controller().CanUndo()) return state.SkipWithError("nothing was sorted");
    studio->Controller().Undo();
  }
}
BENCHMARK(BM_StudioSort)->Apply(CommandSizes);

void BM_StudioUndo(benchmark::State& state) {
  std::unique_ptr<StudioWindow> studio = OpenForCommands(state);
  if (!studio) return;
  for (auto _ : state) {
    if (!studio->EditAndOk(QStringLiteral("65"))) return state.SkipWithError("the edit did not end");
    const Clock::time_point start = Clock::now();
    const bool undone = studio->Trigger("actionUndo");
    state.SetIterationTime(SecondsSince(start));
    if (!undone) return state.SkipWithError("nothing to undo");
  }
}
BENCHMARK(BM_StudioUndo)->Apply(CommandSizes);

void BM_StudioRedo(benchmark::State& state) {
  std::unique_ptr<StudioWindow> studio = OpenForCommands(state);
  if (!studio) return;
  for (auto _ : state) {
    if (!studio->EditAndOk(QStringLiteral("65")) || !studio->Trigger("actionUndo"))
      return state.SkipWithError("the edit was not made and undone");
    const Clock::time_point start = Clock::now();
    const bool redone = studio->Trigger("actionRedo");
    state.SetIterationTime(SecondsSince(start));
    if (!redone) return state.SkipWithError("nothing to redo");
    studio->Trigger("actionUndo");
  }
}
BENCHMARK(BM_StudioRedo)->Apply(CommandSizes);

// ---- The filter box over 1,000,000 parameters ----

void FilterSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

/// Types `text` into the filter box as a keystroke does (one change of its text), then lets the
/// window show the rows: true when the table shows the rows found.
bool TypeFilter(StudioWindow& studio, const QString& text) {
  studio.Window().Filter().Editor().setText(text);
  for (int round = 0; round < 3; ++round)
    QApplication::processEvents();
  studio.Window().Tree().viewport()->repaint();
  studio.Window().Table().viewport()->repaint();
  return studio.Window().TableRows().FilterText() == text;
}

/// The first keystroke reads every row's texts into the search index, once per table shown.
void BM_StudioFilterIndex(benchmark::State& state) {
  const std::filesystem::path& file = bench::studio::ProductFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    StudioWindow studio;
    if (!studio.Open(file)) return state.SkipWithError(studio.Error().c_str());
    const Clock::time_point start = Clock::now();
    const bool filtered = TypeFilter(studio, QStringLiteral("7"));
    state.SetIterationTime(SecondsSince(start));
    if (!filtered || studio.Window().TableRows().rowCount() == 0) return state.SkipWithError("nothing was found");
  }
}
BENCHMARK(BM_StudioFilterIndex)->Apply(FilterSizes)->Iterations(1);

/// A keystroke once the index is there: a new first letter, which looks at every row (typing on
/// looks only at the rows the shorter text found, and costs less).
void BM_StudioFilterKeystroke(benchmark::State& state) {
  StudioWindow studio;
  if (!studio.Open(bench::studio::ProductFile(static_cast<int>(state.range(0)))))
    return state.SkipWithError(studio.Error().c_str());
  if (!TypeFilter(studio, QStringLiteral("x"))) return state.SkipWithError("the filter did not take the text");
  int round = 0;
  for (auto _ : state) {
    // Each first letter is found in a share of the rows: "7" in many, "9" in others.
    const QString text = ++round % 2 ? QStringLiteral("7") : QStringLiteral("9");
    const Clock::time_point start = Clock::now();
    const bool filtered = TypeFilter(studio, text);
    state.SetIterationTime(SecondsSince(start));
    if (!filtered || studio.Window().TableRows().rowCount() == 0) return state.SkipWithError("nothing was found");
    state.counters["rows_found"] = studio.Window().TableRows().rowCount();
  }
}
BENCHMARK(BM_StudioFilterKeystroke)->Apply(FilterSizes);

/// Typing on: the second letter of a word.
void BM_StudioFilterTypingOn(benchmark::State& state) {
  StudioWindow studio;
  if (!studio.Open(bench::studio::ProductFile(static_cast<int>(state.range(0)))))
    return state.SkipWithError(studio.Error().c_str());
  for (auto _ : state) {
    if (!TypeFilter(studio, QString()) || !TypeFilter(studio, QStringLiteral("7")))
      return state.SkipWithError("the filter did not take the text");
    const Clock::time_point start = Clock::now();
    const bool filtered = TypeFilter(studio, QStringLiteral("77"));
    state.SetIterationTime(SecondsSince(start));
    if (!filtered || studio.Window().TableRows().rowCount() == 0) return state.SkipWithError("nothing was found");
  }
}
BENCHMARK(BM_StudioFilterTypingOn)->Apply(FilterSizes);

// ---- Moving between rows of 1,000,000 ----

void RowMoveSizes(benchmark::internal::Benchmark* benchmark) {
  for (int size : {100'000, 1'000'000})
    benchmark->Arg(size);
  benchmark->UseManualTime()->Unit(benchmark::kMillisecond);
}

/// A key press on the table, as the keyboard gives it, then the window's answer painted.
void PressOnTable(StudioWindow& studio, Qt::Key key) {
  QTableView& table = studio.Window().Table();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&table, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(&table, &release);
  SettleAndPaint(studio.Window());
}

/// Down and Up in turn from a row in the middle of the root's parameters: the row the table moves
/// to is selected, the tree follows and the commands say what they can do there.
void BM_StudioRowMove(benchmark::State& state) {
  StudioWindow studio;
  const int size = static_cast<int>(state.range(0));
  if (!studio.Open(bench::studio::ProductFile(size))) return state.SkipWithError(studio.Error().c_str());
  const std::string start = "Bracket/P" + std::to_string(size / 2);
  studio.Select(start);
  studio.Window().Table().setFocus();
  SettleAndPaint(studio.Window());
  const std::string selected = studio.Controller().Session().GetSelection().empty()
                                   ? std::string()
                                   : studio.Controller().Session().GetSelection().front();
  if (selected != start) return state.SkipWithError(("the row " + start + " cannot be selected").c_str());
  int round = 0;
  for (auto _ : state) {
    const Qt::Key key = ++round % 2 ? Qt::Key_Down : Qt::Key_Up;
    const Clock::time_point begin = Clock::now();
    PressOnTable(studio, key);
    state.SetIterationTime(SecondsSince(begin));
    const std::vector<std::string>& now = studio.Controller().Session().GetSelection();
    if (now.empty() || (now.front() == start) != (key == Qt::Key_Up))
      return state.SkipWithError("the key press did not move the selection");
  }
}
BENCHMARK(BM_StudioRowMove)->Apply(RowMoveSizes);

// ---- Every parameter of the product in the table ----

/// View > All Parameters: the table shows every parameter, object by object, until it is painted.
void BM_StudioShowAllParameters(benchmark::State& state) {
  StudioWindow studio;
  const int size = static_cast<int>(state.range(0));
  if (!studio.Open(bench::studio::ProductFile(size))) return state.SkipWithError(studio.Error().c_str());
  QAction* all = studio.Window().findChild<QAction*>("actionShowAllParameters");
  if (!all) return state.SkipWithError("the window has no View > All Parameters");
  for (auto _ : state) {
    if (all->isChecked()) all->trigger();
    SettleAndPaint(studio.Window());
    const Clock::time_point begin = Clock::now();
    all->trigger();
    SettleAndPaint(studio.Window());
    state.SetIterationTime(SecondsSince(begin));
    if (studio.Window().TableModel().rowCount() != size) return state.SkipWithError("the table does not show them all");
  }
}
BENCHMARK(BM_StudioShowAllParameters)->Apply(FilterSizes);

} // namespace

int main(int argc, char** argv) {
  // One malloc arena for every thread, so that the memory held counts what any thread allocated.
  mallopt(M_ARENA_MAX, 1);
  // The benchmark shows windows on no screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
