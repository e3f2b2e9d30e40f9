// What the window does when a commit to the repository is refused.
#include "ConflictRecovery.h"

#include "MessagePresenter.h"
#include "StudioController.h"

#include <QAction>

namespace studio {

ConflictRecovery::ConflictRecovery(StudioController& controller, MessagePresenter& presenter, QWidget* window,
                                   QObject* parent)
    : QObject(parent), _controller(controller), _presenter(presenter), _window(window) {
  _applyAgain = new QAction(this);
  _applyAgain->setObjectName("actionApplyAgain");
  _applyAgain->setEnabled(false);
  connect(_applyAgain, &QAction::triggered, this, [this] {
    if (_controller.ApplyAgain().result == StartResult::Started) emit applied();
  });
  connect(&_controller, &StudioController::commitRefused, this, &ConflictRecovery::ShowRefusal);
  Retranslate();
}

void ConflictRecovery::Retranslate() {
  _applyAgain->setText(tr("Apply A&gain"));
  _applyAgain->setToolTip(tr("Opens the panel of the edit the repository refused, with what you typed in it"));
}

void ConflictRecovery::Update(bool idle) {
  _applyAgain->setEnabled(idle && _controller.CanApplyAgain());
}

void ConflictRecovery::ShowRefusal(const QString& message) {
  QString text = message;
  // The refusal comes before the window brings in what the other session committed: what the
  // user typed is not lost with the command.
  if (_controller.CanApplyAgain())
    text += QStringLiteral("\n\n") +
            tr("What you typed in %1 is kept: Edit > Apply Again opens the panel with it once the product "
               "shows what the repository holds.")
                .arg(_controller.RefusedEditLabel());
  _presenter.ShowMessage(_window, MessageIcon::Error, tr("Not committed"), text);
}

} // namespace studio
