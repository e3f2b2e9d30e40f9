// The Qt view of the platform's UI model.
// Each frame a dialog, each control the matching Qt widget, laid out by the style's groups and
// rows, kept in step with the model both ways.
#pragma once

#include "MessagePresenter.h"
#include "UserEvent.h"

#include "Platform/UiModel.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <unordered_map>
#include <vector>

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;

namespace studio {

class ModelDialog;

class QtUiView : public QObject, public qor::UiView {
  Q_OBJECT

public:
  /// `dialogParent` is the window the frames open over; `presenter` shows warnings and message
  /// boxes (borrowed; it must outlive the view or be replaced).
  QtUiView(QWidget* dialogParent, MessagePresenter* presenter);
  ~QtUiView() override;

  /// Makes this the model's view (one at a time); the destructor detaches it.
  void Attach();
  void Detach();

  void SetPresenter(MessagePresenter* presenter) { _presenter = presenter; }
  /// From now until ReleaseFrames, the frames the model shows stay off the screen (a command run
  /// as a journal runs it, its panel hidden), and warnings and message boxes go to `presenter`
  /// (borrowed until the release).
  void HoldFrames(MessagePresenter& presenter);
  /// Ends the hold. With `reveal`, the frames the model still shows appear now, as if shown
  /// just then; without it they stay off the screen until the model hides them.
  void ReleaseFrames(bool reveal);
  /// While on, a journal replayed in the window answers the frames: they open without blocking
  /// the window (its Next Step stays within reach), and what a person does in them is refused
  /// (said through the refusal listener) and undone on the screen, so that closing a panel never
  /// takes the journal's place.
  void SetJournalDriven(bool driven);
  /// Told of each user event the model took, after it ran.
  void SetUserEventListener(std::function<void(const UserEvent&)> listener) { _eventListener = std::move(listener); }
  /// Told why the model refused a user event.
  void SetRefusalListener(std::function<void(const std::string&)> listener) { _refusalListener = std::move(listener); }
  /// Asked what a field expects (by the model name of its editor) when a warning refuses what
  /// was typed in it; "" shows no hint.
  void SetFieldHintProvider(std::function<QString(const std::string&)> provider) {
    _hintProvider = std::move(provider);
  }

  /// Asked for the title of a frame's dialog, with the model's own title; "" keeps the model's.
  void SetFrameTitleProvider(std::function<QString(const QORVidFraWindow&, const QString&)> provider) {
    _titleProvider = std::move(provider);
  }

  /// The catalog of the studio's tooltips on the panels' fields, keyed by control name.
  static constexpr const char* TipsCatalog = "ZundrelStudioTips";

  /// The Qt widget showing `model`, or null while it is not shown.
  QWidget* WidgetFor(const QORVidWidget& model) const;
  /// The dialog of the front-most frame shown, or null.
  QDialog* FrontDialog() const;

  void OnWidgetChanged(QORVidWidget& widget, qor::WidgetChange change) override;
  void OnFrameShown(QORVidFraWindow& frame) override;
  void OnFrameHidden(QORVidFraWindow& frame) override;
  void ShowWarning(const QORUnicodeString& message, const std::string& title, const std::string& style) override;
  void ShowMessageBox(QORVidFraMessageBox& box) override;

protected:
  /// Counts the user's presses (keys and mouse buttons) of the whole application.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  /// What a model widget is, found once when it is first shown.
  enum class Kind { LineEditor, CheckBox, Button, Combo, Label, StyledControl, Dialog, Window, MessageBox, Other };
  struct Binding {
    Kind kind = Kind::Other;
    QPointer<QWidget> widget;
  };

  static Kind KindOf(const QORVidWidget& model);
  /// The binding of `model` (compared by address only: it may be gone), or null.
  Binding* Find(const QORVidWidget* model);

  QWidget* Materialize(QORVidWidget& model, QWidget* parent);
  QWidget* MakeLineEdit(QORVidCtlLineEditor& model, QWidget* parent);
  QWidget* MakeCheckBox(QORVidCtlButton& model, QWidget* parent);
  QWidget* MakeButton(QORVidCtlButton& model, QWidget* parent);
  QWidget* MakeCombo(QORVidCtlBaseCombo& model, QWidget* parent);
  QWidget* MakeStyledControl(QORVidCtl& model, QWidget* parent);
  void LayOutStyledControl(QORVidCtl& model, QWidget& container);
  /// The studio's caption for a style group that has none ("" when it knows none).
  static QString OwnGroupCaption(const std::string& groupId);
  static void AlignFieldColumns(const std::vector<QGridLayout*>& grids);
  ModelDialog* MakeDialog(QORVidFraWindow& frame);
  void ConnectDialog(QORVidFraWindow& frame, ModelDialog& dialog);

  /// Brings the Qt widget in line with the model (signals blocked: no handler runs).
  void Sync(QORVidWidget& model, const Binding& binding);
  void SyncVisibility(QORVidWidget& model, QWidget& widget);
  void SyncLineEdit(QORVidCtlLineEditor& model, QLineEdit& edit);
  void SyncCombo(QORVidCtlBaseCombo& model, QComboBox& combo);
  void SyncFrame(QORVidFraWindow& frame, ModelDialog& dialog);
  /// Tells a combo's view that the model's lines may have changed.
  void RefreshComboLines(QORVidWidget& widget);
  void SyncButtons(QORVidFraDialog& frame, QDialogButtonBox& buttons);
  void Forget(QORVidWidget& model);

  /// Hands a user event to the model; events that arrive while one is being handled (focus moves
  /// while a warning shows) are dropped. True when the model took it.
  bool Deliver(const UserEvent& event, const std::function<qor::UserEventResult()>& act, QORVidWidget* origin);
  void DeliverFrameAnswer(QORVidFraWindow& frame, int button);
  /// Ends the editing of `editor`; true when that showed a warning.
  bool DeliverFinish(QORVidCtlLineEditor& editor);
  /// Ends the editing of the line editor being typed in, unless it is `origin`, as moving the
  /// focus to another control does; true when that showed a warning.
  bool FinishPendingEditing(const QORVidWidget* origin);
  bool IsBound(const QORVidWidget* model) const { return _bindings.count(model) != 0; }
  QWidget* MessageParent() const;
  void ReturnFocus();
  /// The editor a warning refuses: the one whose event the model is handling, else the one with
  /// the keyboard focus in the front-most dialog; null when none.
  QLineEdit* RefusedEditor() const;
  /// Marks the editor, says beside it what it expects, and gives it the keyboard back.
  void ShowRefusal(QLineEdit& editor, const QString& typed, const QString& hint);
  void ClearRefusal(QLineEdit& editor);

  QPointer<QWidget> _dialogParent;
  MessagePresenter* _presenter;
  std::function<void(const UserEvent&)> _eventListener;
  std::function<void(const std::string&)> _refusalListener;
  std::unordered_map<const QORVidWidget*, Binding> _bindings;
  /// Labels that serve as a group's caption, and the group box that shows their text.
  std::unordered_map<const QORVidWidget*, QPointer<QGroupBox>> _captions;
  /// Frames shown now, the front-most last.
  std::vector<const QORVidFraWindow*> _shownFrames;
  /// The line editor typed in since its editing last ended, or null: the model checks an entry when
  /// its editing ends, and a person who clicks OK at once has not ended it.
  QORVidCtlLineEditor* _unfinished = nullptr;
  int _warningsShown = 0;
  /// Presses so far, and the one during which an end of editing last showed a warning: the OK of
  /// that same press (a click that took the focus from the editor) does not go on.
  unsigned _presses = 0;
  unsigned _warnedPress = 0;
  bool _warnedDuringPress = false;
  /// The press being handed from widget to parent (the same press, counted once).
  const QEvent* _handedOnPress = nullptr;
  /// The editor in which Enter was pressed, until its editing has ended; when that ending warned,
  /// the OK that the same Enter presses next does not go on.
  QORVidCtlLineEditor* _enterIn = nullptr;
  bool _refuseEnterAnswer = false;
  bool _delivering = false;
  /// The model widget whose event is being handled, and what its editor held before.
  QORVidWidget* _deliveringFrom = nullptr;
  QString _typedBefore;
  std::function<QString(const std::string&)> _hintProvider;
  std::function<QString(const QORVidFraWindow&, const QString&)> _titleProvider;
  /// While frames are held: the presenter in place of `_presenter`, and the frames kept off the
  /// screen, in the order they were shown.
  MessagePresenter* _holding = nullptr;
  MessagePresenter* _heldPresenter = nullptr;
  std::vector<QORVidFraWindow*> _heldFrames;
  bool _attached = false;
  bool _journalDriven = false;
};

} // namespace studio
