// The studio's view on the offscreen platform: opening and showing the edit panel of a length with
// 100,000 authorized values, against a plain combo showing the same 100,000 lines filled with one
// insertItems call.
#include "ModelTexts.h"

#include "MessagePresenter.h"
#include "QtUiView.h"
#include "StudioController.h"

#include "Parameters/QORParameterServices.h"
#include "Platform/ModuleLoader.h"
#include "Platform/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

/// The module loaded, the view of a window attached, and a product file to open.
class StudioFixture {
public:
  StudioFixture() : _view(&_window, &_presenter) {
    qor::PlatformSettings& settings = qor::Settings();
    settings.resourceDir = qor::DefaultResourceDir();
    settings.modulePath = qor::DefaultModulePath();
    const qor::ModuleLoadResult loaded = qor::LoadModule("Zundrel");
    if (!loaded.ok) _error = loaded.message;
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

} // namespace

int main(int argc, char** argv) {
  // The benchmark shows windows on no screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
