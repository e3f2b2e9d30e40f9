// What the window does when a commit to the repository is refused: it says why, naming what the
// user did, and keeps what the user typed for Edit > Apply Again, which opens the panel with it on
// the product as the repository has it now.
#pragma once

#include <QObject>

class QAction;
class QWidget;

namespace studio {

class MessagePresenter;
class StudioController;

class ConflictRecovery : public QObject {
  Q_OBJECT

public:
  /// Everything borrowed; it outlives the recovery. `window` is where messages open.
  ConflictRecovery(StudioController& controller, MessagePresenter& presenter, QWidget* window,
                   QObject* parent = nullptr);

  /// Edit > Apply Again.
  QAction* ApplyAgainAction() const { return _applyAgain; }
  void Retranslate();
  /// Enables Apply Again when there is something to apply and nothing runs (`idle`).
  void Update(bool idle);

signals:
  /// The panel opened with what the user typed, over the selection of the refused edit.
  void applied();

private:
  void ShowRefusal(const QString& message);

  StudioController& _controller;
  MessagePresenter& _presenter;
  QWidget* _window;
  QAction* _applyAgain = nullptr;
};

} // namespace studio
