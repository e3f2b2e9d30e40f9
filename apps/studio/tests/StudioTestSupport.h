// What the studio's tests share.
// The platform set up once with the module, and a harness holding a main window on a copy of the
// test product, whose messages are recorded instead of shown.
#pragma once

#include "HistoryDock.h"
#include "JournalRecording.h"
#include "JournalReplay.h"
#include "MainWindow.h"
#include "MessagePresenter.h"
#include "RepositoryActions.h"
#include "StudioController.h"

#include <QLineEdit>
#include <QModelIndex>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace studio::test {

/// Points the platform at the build tree's resources and module and loads the module once.
/// False (with `error` set) when the module cannot be loaded.
bool PreparePlatform(QString& error);

/// The folder of the test models.
QString DataFile(const QString& name);

class StudioHarness {
public:
  /// A window on a fresh copy of `model` (a file of the test data folder, or an absolute path), in a
  /// temporary folder.
  explicit StudioHarness(const QString& model = QStringLiteral("bracket.zmodel.json"));
  ~StudioHarness();

  MainWindow& Window() { return *_window; }
  StudioController& Controller() { return _controller; }
  RecordingPresenter& Presenter() { return _presenter; }
  QString Folder() const { return _folder.path(); }
  QString ModelFile() const { return _modelFile; }
  bool IsOpen() const { return _controller.Session().HasProduct(); }

  /// Selects the parameter at `path` through the window's table, as a click would.
  void SelectParameter(const std::string& path);
  /// The Qt widget of the front-most panel's control `name`, or null.
  QWidget* PanelWidget(const std::string& name) const;
  QLineEdit* PanelEditor(const std::string& name) const { return qobject_cast<QLineEdit*>(PanelWidget(name)); }
  /// The Qt dialog of the front-most frame, or null.
  QDialog* FrontDialog() const;
  /// A field of the parameter's state as the platform shows it (JSON text of the field, "" when
  /// absent).
  std::string ParameterField(const std::string& path, const std::string& field) const;
  double ParameterValue(const std::string& path) const;
  /// Warnings recorded by the presenter, in order.
  QStringList Warnings() const;

private:
  QTemporaryDir _folder;
  QString _modelFile;
  RecordingPresenter _presenter;
  StudioController _controller;
  std::unique_ptr<MainWindow> _window;
};

/// The table's cell of the parameter at `path`, as the view shows it (invalid when not shown).
QModelIndex TableCell(StudioHarness& harness, const std::string& path, int column);
/// Selects the rows of `paths` in the table, the first one current on `column`, as clicks would.
void SelectRows(StudioHarness& harness, const std::vector<std::string>& paths, int column);
/// Opens the table's editor on the cell, types `text` and presses Enter; the module runs once the
/// editor has closed. False when no editor opened.
bool EditCell(StudioHarness& harness, const std::string& path, int column, const QString& text);
/// The file's bytes as UTF-8 text ("" when it cannot be read).
QString ReadFile(const QString& file);
/// Writes `bytes` as the whole file; false when it cannot.
bool WriteBytes(const QString& file, const QByteArray& bytes);

} // namespace studio::test

/// Initialises the platform in a test's initTestCase; the suite fails when the module cannot be
/// loaded, since none of its tests could then fail.
#define STUDIO_REQUIRE_PLATFORM()                                                                                      \
  do {                                                                                                                 \
    QString studioPlatformError;                                                                                       \
    if (!studio::test::PreparePlatform(studioPlatformError)) QFAIL(qPrintable(studioPlatformError));                   \
  } while (false)
