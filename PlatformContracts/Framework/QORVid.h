// The UI toolkit model: widgets, frames, message boxes, styled controls and the basic controls.
// The model tells the attached view about every change; a state set by the program never runs a
// handler, only user events coming from the view do.
#pragma once

#include "Framework/QORDialog.h"
#include "Framework/QORSYP.h"

#include <vector>

class QORSYPEventHandler;
struct QORWidgetExtras;

/// Every UI object: a command with a parent, a name, children, enable and visible flags, and the
/// handlers registered on its events.
class QOR_PLATFORM_API QORVidWidget : public QORCommand {
  QOR_DECLARE_CLASS(QORVidWidget)

  QORVidWidget();
  QORVidWidget(QORCommand* parent, const QORString& name);

  void SetEnableFlag(bool enabled);
  bool GetEnableFlag() const { return _enabled; }
  void SetVisibleFlag(bool visible);
  bool GetVisibleFlag() const { return _visible; }

  /// The widget this one lies in (borrowed), or null.
  QORVidWidget* GetParentWidget() const { return _parentWidget; }
  /// Children, in creation order (borrowed).
  const std::vector<QORVidWidget*>& GetChildren() const { return _children; }

  /// Calls `handler` (a reference is kept) each time this widget raises `event`.
  void AddHandler(const QORSYPEvent& event, QORSYPEventHandler* handler, int reserved = 0);
  /// Delivers `event` to the handlers registered on it, in registration order.
  void RaiseEvent(const QORSYPEvent& event);

  const char* GetResourceFilename(int level) const override;
  void RequestDelayedDestruction() override;

protected:
  ~QORVidWidget() override;
  /// Announces a change of this widget to the attached view.
  void NotifyChange(int kind) const;

private:
  friend class QORUiModelInternals;
  bool _enabled = true;
  bool _visible = true;
  QORVidWidget* _parentWidget = nullptr;
  std::vector<QORVidWidget*> _children;
  QORWidgetExtras* _extras = nullptr;
};

/// A window frame.
class QOR_PLATFORM_API QORVidFraWindow : public QORVidWidget {
  QOR_DECLARE_CLASS(QORVidFraWindow)

  enum ActionIcon { NoIcon = 0, Information = 1, Question = 2, Warning = 3, Error = 4 };

  QORVidFraWindow(QORCommand* parent, const QORString& name);

  void SetCloseButtonFlag(bool on) { _closeButton = on; }
  bool GetCloseButtonFlag() const { return _closeButton; }
  /// With auto-close off the frame stays open until it is hidden or destroyed.
  void SetAutoCloseFlag(bool on) { _autoClose = on; }
  bool GetAutoCloseFlag() const { return _autoClose; }
  /// The widget the frame shows (borrowed; it stays owned by whoever created it).
  void SetApplicativeWidget(QORVidWidget* widget);
  QORVidWidget* GetApplicativeWidget() const { return _applicative; }
  void SetTitle(const QORUnicodeString& title);
  const QORUnicodeString& GetTitle() const { return _title; }
  void SetCompactFlag(bool on) { _compact = on; }
  bool GetCompactFlag() const { return _compact; }
  void SetResizableFlag(bool on) { _resizable = on; }
  bool GetResizableFlag() const { return _resizable; }

protected:
  ~QORVidFraWindow() override;

private:
  bool _closeButton = true;
  bool _autoClose = true;
  bool _compact = false;
  bool _resizable = false;
  QORVidWidget* _applicative = nullptr;
  QORUnicodeString _title;
};

/// Standard button values of frames.
enum QORStandardButton : int { QORButtonOK = 2, QORButtonCancel = 16, QORButtonClose = 32 };

/// A dialog frame with standard buttons; OK raises AcceptButtonClicked, Cancel (and Escape)
/// RejectButtonClicked.
class QOR_PLATFORM_API QORVidFraDialog : public QORVidFraWindow {
  QOR_DECLARE_CLASS(QORVidFraDialog)

  QORVidFraDialog(QORCommand* parent, const QORString& name);

  static const QORSYPEvent& AcceptButtonClicked();
  static const QORSYPEvent& RejectButtonClicked();

  /// A sum of QORStandardButton values.
  void SetStandardButtons(int buttons);
  int GetStandardButtons() const { return _buttons; }
  void SetDefaultButton(int button) { _defaultButton = button; }
  int GetDefaultButton() const { return _defaultButton; }
  void SetEscapeButton(int button) { _escapeButton = button; }
  int GetEscapeButton() const { return _escapeButton; }
  void SetButtonEnableFlag(int button, bool enabled);
  bool GetButtonEnableFlag(int button) const;

protected:
  ~QORVidFraDialog() override;

private:
  int _buttons = 0;
  int _defaultButton = 0;
  int _escapeButton = 0;
  int _disabledButtons = 0;
};

/// A message box: an icon, a title and a text. It is handed to the view when made visible.
class QOR_PLATFORM_API QORVidFraMessageBox : public QORVidFraWindow {
  QOR_DECLARE_CLASS(QORVidFraMessageBox)

  QORVidFraMessageBox(QORCommand* parent, const QORString& name);

  void SetStandardButtons(int buttons) { _buttons = buttons; }
  int GetStandardButtons() const { return _buttons; }
  void SetEscapeButton(int button) { _escapeButton = button; }
  void SetText(const QORUnicodeString& text) { _text = text; }
  const QORUnicodeString& GetText() const { return _text; }
  void SetActionIcon(ActionIcon icon) { _icon = icon; }
  ActionIcon GetActionIcon() const { return _icon; }

protected:
  ~QORVidFraMessageBox() override;

private:
  int _buttons = 0;
  int _escapeButton = 0;
  QORUnicodeString _text;
  ActionIcon _icon = NoIcon;
};

/// A control built from a style resource. It offers QORISYPIntrospectable.
class QOR_PLATFORM_API QORVidCtl : public QORVidWidget {
  QOR_DECLARE_CLASS(QORVidCtl)

  QORVidCtl();

  /// Builds the style's named controls inside this control, binds editors to properties and
  /// control events to handlers of this control's class (by name, through its introspection
  /// meta-class). A missing or malformed style is reported on the diagnostic channel and fails.
  HRESULT SetCustomStyle(const QORString& style, const QORString& variant, const QORString& extra);
  /// The named object of the style (borrowed), or null.
  QORBaseUnknown* RetrieveSypNamedObject(const QORString& name) const;

  HRESULT QueryInterface(const QORIID& iid, void** out) override;
  const char* GetResourceFilename(int level) const override;

protected:
  ~QORVidCtl() override;

private:
  friend class QORUiModelInternals;
  QORSYPIntrospectableAdapter* _introspection = nullptr;
};

/// A character and text filter of a line editor.
class QOR_PLATFORM_API QORVidValidator : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORVidValidator)

  enum State { Acceptable = 0, Intermediate = 1, Invalid = 2 };

  QORVidValidator();
  /// 0 lets the whole text in, 2 refuses it.
  virtual int ValidateText(const QORUnicodeString& text);
  /// 0 lets the character (a code point) in, 2 refuses it.
  virtual int ValidateCharacter(unsigned int code);
  virtual void FixUp(QORUnicodeString& text);

protected:
  ~QORVidValidator() override;
};

/// A one-line text editor.
class QOR_PLATFORM_API QORVidCtlLineEditor : public QORVidWidget {
  QOR_DECLARE_CLASS(QORVidCtlLineEditor)

  QORVidCtlLineEditor(QORCommand* parent, const QORString& name);

  static const QORSYPEvent& TextEdited();
  static const QORSYPEvent& EditingFinished();

  QORUnicodeString GetDisplayText() const { return _text; }
  /// Shows `text` (set by the program: no handler runs), cut to the maximum length as a line
  /// editor cuts what it is given.
  void SetDisplayText(const QORUnicodeString& text);
  void Clear() { SetDisplayText(QORUnicodeString()); }
  /// In characters; 0: no limit. A text already longer is cut to it.
  void SetMaxLength(int length);
  int GetMaxLength() const { return _maxLength; }
  /// The editor keeps a reference on the validator.
  void SetValidator(QORVidValidator* validator);
  QORVidValidator* GetValidator() const { return _validator.get(); }

protected:
  ~QORVidCtlLineEditor() override;

private:
  QORUnicodeString _text;
  int _maxLength = 0;
  QORHandle<QORVidValidator> _validator;
};

/// A push button.
class QOR_PLATFORM_API QORVidCtlButton : public QORVidWidget {
  QOR_DECLARE_CLASS(QORVidCtlButton)

  QORVidCtlButton(QORCommand* parent, const QORString& name);

  static const QORSYPEvent& Clicked();
  static const QORSYPEvent& CheckStateChanged();

  void SetLabel(const QORUnicodeString& label);
  const QORUnicodeString& GetLabel() const { return _label; }
  /// 0 unticked, 1 ticked.
  unsigned char GetCheckState() const { return _checkState; }
  /// Set by the program: no handler runs.
  void SetCheckState(unsigned char state);

protected:
  ~QORVidCtlButton() override;

private:
  QORUnicodeString _label;
  unsigned char _checkState = 0;
};

/// A check box: a button with a check state.
class QOR_PLATFORM_API QORVidCtlCheckBox : public QORVidCtlButton {
  QOR_DECLARE_CLASS(QORVidCtlCheckBox)

  QORVidCtlCheckBox(QORCommand* parent, const QORString& name);

protected:
  ~QORVidCtlCheckBox() override;
};

/// A text label.
class QOR_PLATFORM_API QORVidGPLabel : public QORVidWidget {
  QOR_DECLARE_CLASS(QORVidGPLabel)

  QORVidGPLabel(QORCommand* parent, const QORString& name);

  void SetText(const QORUnicodeString& text);
  const QORUnicodeString& GetText() const { return _text; }

protected:
  ~QORVidGPLabel() override;

private:
  QORUnicodeString _text;
};

/// A combo's lines and selection. Lines count from 0; the selection is negative when none.
class QOR_PLATFORM_API QORVidCtlBaseCombo : public QORVidWidget {
  QOR_DECLARE_CLASS(QORVidCtlBaseCombo)

  QORVidCtlBaseCombo(QORCommand* parent, const QORString& name);

  static const QORSYPEvent& SelectionChanged();

  int GetSelectedIndex() const { return _selected; }
  /// Selects `line` (set by the program: no handler runs); out of range selects nothing.
  void SetSelectedIndex(int line);
  int GetLineCount() const { return static_cast<int>(_lines.size()); }
  const QORUnicodeString& GetLine(int line) const { return _lines[static_cast<std::size_t>(line)]; }
  const std::vector<QORUnicodeString>& GetLines() const { return _lines; }

protected:
  ~QORVidCtlBaseCombo() override;
  std::vector<QORUnicodeString> _lines;
  int _selected = -1;
};

/// A combo of text lines.
class QOR_PLATFORM_API QORVidCtlSimpleCombo : public QORVidCtlBaseCombo {
  QOR_DECLARE_CLASS(QORVidCtlSimpleCombo)

  QORVidCtlSimpleCombo(QORCommand* parent, const QORString& name);

  /// Adds `text` after the last line (index -1), or replaces line `index`.
  void SetLine(const QORUnicodeString& text, void* image = nullptr, int index = -1, int reserved = 0,
               const QORString& first = QORString(), const QORString& second = QORString(),
               const QORString& third = QORString());
  /// Makes room for `count` lines in all, so that adding up to that many grows the combo once.
  void ReserveLines(int count);
  /// Removes `line`; the selection follows its line or becomes none when it was removed.
  void RemoveLine(int line);
  void ClearLines();

protected:
  ~QORVidCtlSimpleCombo() override;
};
