// Edits a parameter's value, title or description from the table, through the module: the edit
// command runs on the parameter with its panel off the screen, the text is typed into the panel's
// editor, its editing finished and OK pressed, exactly as a journal would, so that the module's
// checks, warnings and writes stay the only road to the parameter.
#pragma once

#include "InPlaceField.h"
#include "MessagePresenter.h"
#include "ParameterSummary.h"

#include <QCoreApplication>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace studio {

class QtUiView;
class StudioController;

/// What to do when the panel's editor for the field is off or hidden (a list, a Boolean, no
/// value, a port).
enum class WhenNotInPlace {
  /// The panel shows, with the command running: the user goes on there.
  OpenPanel,
  /// The command is cancelled and the edit refused (a paste, an import).
  Refuse,
};

struct InPlaceOutcome {
  enum class Result {
    Applied,   // the module took it; one undo step
    Unchanged, // the module ended the command without a change
    Refused,   // a warning or the panel refused it; the command was cancelled
    InPanel,   // the panel shows instead (WhenNotInPlace::OpenPanel)
    NotRun,    // no command could run (nothing open, a command running, no edit command)
  };
  Result result = Result::NotRun;
  /// Why it was refused or not run, in the module's words where it said something.
  QString why;
};

class InPlaceEditor {
  Q_DECLARE_TR_FUNCTIONS(InPlaceEditor)

public:
  /// Both borrowed; they outlive the editor.
  InPlaceEditor(StudioController& controller, QtUiView& view);

  /// The name of the panel's editor for `field`.
  static const char* ControlOf(InPlaceField field);

  /// Edits the parameter at `path`: selects it, runs the edit command with its panel held off the
  /// screen, types `text` into the field's editor, finishes it and presses OK, reporting each
  /// event to the controller as the view would (so that a journal being recorded gets it). A
  /// warning on finishing or on OK cancels the command; the warnings are in `why`, not shown.
  InPlaceOutcome Apply(const std::string& path, InPlaceField field, const QString& text, WhenNotInPlace policy);

private:
  /// The list of the running panel that sets a parameter's value (a Boolean's, the authorized
  /// values'), with what the parameter holds; none when the value is not set by a list there.
  struct ValueList {
    ParameterSummary current;
    std::string control;
    /// The lines the list shows, and the one selected (-1 for none).
    std::vector<std::string> lines;
    int selected = -1;
    std::vector<double> authorized;
  };
  std::optional<ValueList> ValueListOf(const std::string& path) const;
  /// Makes a journal user event on the front-most frame and tells the controller; "" when made.
  std::string Make(const std::string& verb, const std::vector<std::string>& arguments);
  void CancelRunning();

  StudioController& _controller;
  QtUiView& _view;
  RecordingPresenter _held;
};

} // namespace studio
