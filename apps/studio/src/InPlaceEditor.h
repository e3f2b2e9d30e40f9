// Edits a parameter's value, title or description from the table, through the module: the panel
// edit (zundrel::EditThroughPanel) runs on the studio's session with the panel held off the
// screen, each event told to the controller as the view would tell it, so that a journal being
// recorded gets it and the module's checks, warnings and writes stay the only road to the
// parameter.
#pragma once

#include "MessagePresenter.h"

#include "Exchange/InPlaceField.h"
#include "Exchange/PanelEdit.h"

#include <QString>

#include <string>
#include <vector>

namespace studio {

class QtUiView;
class StudioController;

using zundrel::InPlaceField;
using zundrel::WhenNotInPlace;

struct InPlaceOutcome {
  using Result = zundrel::PanelOutcome::Result;
  Result result = Result::NotRun;
  /// Why it was refused or not run, in the user's language.
  QString why;
};

class InPlaceEditor {
public:
  /// Both borrowed; they outlive the editor.
  InPlaceEditor(StudioController& controller, QtUiView& view);

  /// Edits the parameter at `path` through the panel, the panel held off the screen (shown when it
  /// stays open: WhenNotInPlace::OpenPanel); its warnings are in `why`, not shown.
  InPlaceOutcome Apply(const std::string& path, InPlaceField field, const QString& text, WhenNotInPlace policy);

  /// Tries each edit not refused yet and takes every try back (not recorded in a journal): the
  /// module's refusals are in the edits.
  void Try(std::vector<zundrel::PlannedEdit>& edits);
  /// Makes the edits not refused, as one undo step named `label`.
  zundrel::AppliedEdits ApplyAsOneStep(const std::vector<zundrel::PlannedEdit>& edits, const QString& label);

private:
  class Host;
  StudioController& _controller;
  QtUiView& _view;
  RecordingPresenter _held;
};

/// What the exchange says, in the user's language.
QString Translated(const zundrel::ExchangeText& text);

} // namespace studio
