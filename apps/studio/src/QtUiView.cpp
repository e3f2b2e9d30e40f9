// The Qt view of the platform's UI model.
#include "QtUiView.h"

#include "ComboLinesModel.h"
#include "FieldHints.h"
#include "ModelDialog.h"
#include "VidValidatorAdapter.h"

#include "Framework/QORCatalog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace studio {

namespace {

QString ToQt(const QORUnicodeString& text) {
  return QString::fromStdString(text.Utf8());
}
QORUnicodeString FromQt(const QString& text) {
  return QORUnicodeString(text.toStdString());
}

/// The width, in characters, that a combo asks for whatever its lines: measuring every line of a
/// long list would cost more than showing it.
constexpr int kComboContentsLength = 8;

// Button labels come from catalogs: an '&' there is a character, not a mnemonic.
QString ButtonText(const QORUnicodeString& label) {
  return ToQt(label).replace('&', "&&");
}

MessageIcon ToIcon(QORVidFraWindow::ActionIcon icon) {
  switch (icon) {
  case QORVidFraWindow::Information:
    return MessageIcon::Information;
  case QORVidFraWindow::Question:
    return MessageIcon::Question;
  case QORVidFraWindow::Warning:
    return MessageIcon::Warning;
  case QORVidFraWindow::Error:
    return MessageIcon::Error;
  case QORVidFraWindow::NoIcon:
    break;
  }
  return MessageIcon::None;
}

struct StandardButton {
  int model;
  QDialogButtonBox::StandardButton qt;
};
constexpr StandardButton kStandardButtons[] = {
    {QORButtonOK, QDialogButtonBox::Ok},
    {QORButtonCancel, QDialogButtonBox::Cancel},
    {QORButtonClose, QDialogButtonBox::Close},
};

int ModelButton(QDialogButtonBox::StandardButton qt) {
  for (const StandardButton& button : kStandardButtons) {
    if (button.qt == qt) return button.model;
  }
  return 0;
}

// The rows of a group: the style's own, or, when the model gives none, a row started by each
// label (a caption and the controls it names).
std::vector<std::vector<std::string>> RowsOf(const qor::StyleGroup& group, QORVidCtl& control) {
  if (!group.rows.empty()) return group.rows;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& name : group.widgets) {
    QORVidWidget* widget = qor::FindWidget(control, name);
    bool startsRow = rows.empty() || (widget && qor::KindOf(*widget) == qor::WidgetKind::Label);
    if (startsRow) rows.emplace_back();
    rows.back().push_back(name);
  }
  return rows;
}

// A caption that names no label of the group is a catalog key: "CATALOG/KEY", or a key of the
// catalog named after the styled control's class.
QORUnicodeString CaptionText(const QORVidCtl& control, const std::string& captionKey) {
  std::size_t slash = captionKey.find('/');
  if (slash != std::string::npos) {
    return QORMsgCatalog::BuildMessage(captionKey.substr(0, slash).c_str(), captionKey.substr(slash + 1).c_str());
  }
  return QORMsgCatalog::BuildMessage(control.IsA(), captionKey.c_str());
}

/// `text` with an Alt mnemonic: the first letter of it that no other control of its window has
/// taken, kept for the control while it lives (a language switch keeps the key where it can).
QString WithMnemonic(QWidget& widget, const QString& text) {
  const QString plain = QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
  QChar letter = widget.property("mnemonic").toChar();
  if (letter.isNull() || !text.contains(letter, Qt::CaseInsensitive)) {
    QString used;
    for (QWidget* other : widget.window()->findChildren<QWidget*>()) {
      const QChar taken = other == &widget ? QChar() : other->property("mnemonic").toChar();
      if (!taken.isNull()) used += taken;
    }
    letter = QChar();
    for (QChar character : text) {
      if (character.isLetter() && !used.contains(character.toLower())) {
        letter = character.toLower();
        break;
      }
    }
    if (letter.isNull()) return plain;
    widget.setProperty("mnemonic", letter);
  }
  QString marked = plain;
  for (int at = 0; at < marked.size(); ++at) {
    if (marked[at] == QLatin1Char('&')) {
      ++at;
      continue;
    }
    if (marked[at].toLower() == letter) {
      marked.insert(at, QLatin1Char('&'));
      break;
    }
  }
  return marked;
}

} // namespace

QtUiView::QtUiView(QWidget* dialogParent, MessagePresenter* presenter)
    : _dialogParent(dialogParent), _presenter(presenter) {
  if (qApp) qApp->installEventFilter(this);
}

bool QtUiView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
  case QEvent::KeyPress:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
    // A widget that ignores a press hands the same event on to its parent: one press.
    if (event != _handedOnPress) ++_presses;
    _handedOnPress = event;
    break;
  case QEvent::KeyRelease:
  case QEvent::MouseButtonRelease:
    _handedOnPress = nullptr;
    break;
  default:
    break;
  }
  return QObject::eventFilter(watched, event);
}

QtUiView::~QtUiView() {
  Detach();
}

void QtUiView::Attach() {
  qor::AttachView(this);
  _attached = true;
}

void QtUiView::Detach() {
  if (!_attached) return;
  if (qor::AttachedView() == this) qor::AttachView(nullptr);
  _attached = false;
}

QtUiView::Kind QtUiView::KindOf(const QORVidWidget& model) {
  switch (qor::KindOf(model)) {
  case qor::WidgetKind::LineEditor:
    return Kind::LineEditor;
  case qor::WidgetKind::CheckBox:
    return Kind::CheckBox;
  case qor::WidgetKind::Button:
    return Kind::Button;
  case qor::WidgetKind::Combo:
    return Kind::Combo;
  case qor::WidgetKind::Label:
    return Kind::Label;
  case qor::WidgetKind::Control:
    return Kind::StyledControl;
  case qor::WidgetKind::MessageBox:
    return Kind::MessageBox;
  case qor::WidgetKind::Dialog:
    return Kind::Dialog;
  case qor::WidgetKind::Frame:
    return Kind::Window;
  case qor::WidgetKind::Widget:
    break;
  }
  return Kind::Other;
}

QtUiView::Binding* QtUiView::Find(const QORVidWidget* model) {
  auto found = _bindings.find(model);
  return found == _bindings.end() ? nullptr : &found->second;
}

QWidget* QtUiView::WidgetFor(const QORVidWidget& model) const {
  auto found = _bindings.find(&model);
  return found == _bindings.end() ? nullptr : found->second.widget.data();
}

QDialog* QtUiView::FrontDialog() const {
  for (auto frame = _shownFrames.rbegin(); frame != _shownFrames.rend(); ++frame) {
    if (auto* dialog = qobject_cast<QDialog*>(WidgetFor(**frame))) return dialog;
  }
  return nullptr;
}

QWidget* QtUiView::MessageParent() const {
  if (QDialog* dialog = FrontDialog()) return dialog;
  return _dialogParent.data();
}

// ---- Building Qt widgets for model widgets ----

QWidget* QtUiView::Materialize(QORVidWidget& model, QWidget* parent) {
  if (Binding* binding = Find(&model); binding && binding->widget) {
    if (binding->widget->parentWidget() != parent) binding->widget->setParent(parent);
    return binding->widget;
  }
  Kind kind = KindOf(model);
  QWidget* widget = nullptr;
  switch (kind) {
  case Kind::LineEditor:
    widget = MakeLineEdit(static_cast<QORVidCtlLineEditor&>(model), parent);
    break;
  case Kind::CheckBox:
    widget = MakeCheckBox(static_cast<QORVidCtlButton&>(model), parent);
    break;
  case Kind::Button:
    widget = MakeButton(static_cast<QORVidCtlButton&>(model), parent);
    break;
  case Kind::Combo:
    widget = MakeCombo(static_cast<QORVidCtlBaseCombo&>(model), parent);
    break;
  case Kind::Label: {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    widget = label;
    break;
  }
  case Kind::StyledControl:
    widget = MakeStyledControl(static_cast<QORVidCtl&>(model), parent);
    break;
  case Kind::Dialog:
  case Kind::Window:
  case Kind::MessageBox:
  case Kind::Other:
    widget = new QWidget(parent);
    break;
  }
  widget->setObjectName(QString::fromUtf8(model.GetName()));
  // A field says what it is for, in the session's language.
  const bool field = kind == Kind::LineEditor || kind == Kind::CheckBox || kind == Kind::Button || kind == Kind::Combo;
  if (field) {
    const QORUnicodeString tip = QORMsgCatalog::BuildMessage(TipsCatalog, model.GetName());
    if (!tip.IsEmpty()) widget->setToolTip(ToQt(tip));
  }
  Binding& binding = _bindings[&model];
  binding = Binding{kind, widget};
  Sync(model, binding);
  return widget;
}

QWidget* QtUiView::MakeLineEdit(QORVidCtlLineEditor& model, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  QORVidCtlLineEditor* target = &model;
  connect(edit, &QLineEdit::textEdited, this, [this, target, edit](const QString& text) {
    if (!IsBound(target)) return;
    ClearRefusal(*edit);
    const bool typed = Deliver(
        UserEvent{UserEventKind::Type, target->GetName(), text.toStdString(), -1},
        [target, text] { return qor::UserTextChanged(*target, FromQt(text)); }, target);
    if (typed) _unfinished = target;
  });
  // Qt tells of Enter before it ends the editing, and presses the dialog's default button after.
  connect(edit, &QLineEdit::returnPressed, this, [this, target] { _enterIn = target; });
  connect(edit, &QLineEdit::editingFinished, this, [this, target] {
    if (!IsBound(target)) return;
    const bool warned = DeliverFinish(*target);
    _refuseEnterAnswer = warned && _enterIn == target;
    _enterIn = nullptr;
  });
  return edit;
}

QWidget* QtUiView::MakeCheckBox(QORVidCtlButton& model, QWidget* parent) {
  auto* box = new QCheckBox(parent);
  QORVidCtlButton* target = &model;
  // `clicked` comes only from the user; a state set by the program raises nothing.
  connect(box, &QCheckBox::clicked, this, [this, target](bool ticked) {
    if (!IsBound(target)) return;
    FinishPendingEditing(target);
    UserEventKind kind = ticked ? UserEventKind::Tick : UserEventKind::Untick;
    Deliver(
        UserEvent{kind, target->GetName(), {}, -1}, [target, ticked] { return qor::UserSetCheck(*target, ticked); },
        target);
  });
  return box;
}

QWidget* QtUiView::MakeButton(QORVidCtlButton& model, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setAutoDefault(false);
  QORVidCtlButton* target = &model;
  connect(button, &QPushButton::clicked, this, [this, target] {
    if (!IsBound(target)) return;
    FinishPendingEditing(target);
    Deliver(
        UserEvent{UserEventKind::Click, target->GetName(), {}, -1}, [target] { return qor::UserClick(*target); },
        target);
  });
  return button;
}

QWidget* QtUiView::MakeCombo(QORVidCtlBaseCombo& model, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  // With this policy the combo never measures its lines (not even to look for icons), and it reads
  // only the lines it draws from the model's own.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(kComboContentsLength);
  combo->setModel(new ComboLinesModel(&model, combo));
  QORVidCtlBaseCombo* target = &model;
  // `activated` comes only from the user's choice.
  connect(combo, &QComboBox::activated, this, [this, target](int line) {
    if (!IsBound(target)) return;
    FinishPendingEditing(target);
    Deliver(
        UserEvent{UserEventKind::Choose, target->GetName(), {}, line},
        [target, line] { return qor::UserChoose(*target, line); }, target);
  });
  return combo;
}

QWidget* QtUiView::MakeStyledControl(QORVidCtl& model, QWidget* parent) {
  auto* container = new QWidget(parent);
  LayOutStyledControl(model, *container);
  return container;
}

void QtUiView::LayOutStyledControl(QORVidCtl& model, QWidget& container) {
  // A second layout (a style applied again) starts from a clean container.
  if (QLayout* old = container.layout()) {
    for (QWidget* child : container.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (qobject_cast<QGroupBox*>(child)) {
        for (QWidget* grandChild : child->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
          grandChild->setParent(&container);
        }
        child->deleteLater();
      }
    }
    delete old;
  }
  auto* column = new QVBoxLayout(&container);
  column->setContentsMargins(0, 0, 0, 0);
  std::vector<QWidget*> tabOrder;
  std::vector<const QORVidWidget*> placed;
  std::vector<QGridLayout*> grids;

  for (const qor::StyleGroup& group : qor::StyleLayout(model)) {
    auto* box = new QGroupBox(&container);
    box->setObjectName(QString::fromStdString(group.id));
    QORVidWidget* caption = group.captionKey.empty() ? nullptr : qor::FindWidget(model, group.captionKey);
    if (caption && qor::KindOf(*caption) == qor::WidgetKind::Label) {
      auto* label = static_cast<QORVidGPLabel*>(caption);
      box->setTitle(ToQt(label->GetText()));
      _captions[label] = box;
    } else if (!group.captionKey.empty()) {
      box->setTitle(ToQt(CaptionText(model, group.captionKey)));
    } else {
      // A group the style gives no caption: the studio names the ones it knows, and draws the
      // others without a frame (a frame with no caption says nothing).
      QString own = OwnGroupCaption(group.id);
      if (own.isEmpty()) {
        box->setFlat(true);
        box->setStyleSheet(QStringLiteral("QGroupBox { border: none; margin-top: 0; }"));
      }
      box->setTitle(own);
    }
    auto* grid = new QGridLayout(box);
    std::vector<std::vector<std::string>> rows = RowsOf(group, model);
    std::size_t columns = 1;
    for (const auto& row : rows)
      columns = std::max(columns, row.size());
    int rowIndex = 0;
    for (const auto& row : rows) {
      std::vector<QWidget*> cells;
      for (const std::string& name : row) {
        QORVidWidget* child = qor::FindWidget(model, name);
        if (!child || child == caption) continue;
        cells.push_back(Materialize(*child, box));
        tabOrder.push_back(cells.back());
        placed.push_back(child);
      }
      // A combo right after an editor offers the same entry another way (a Boolean's value in
      // place of the typed one): both share the editor's cell, so that one or the other shows
      // in the field column.
      for (std::size_t cell = 1; cell < cells.size(); ++cell) {
        if (!qobject_cast<QLineEdit*>(cells[cell - 1]) || !qobject_cast<QComboBox*>(cells[cell])) continue;
        auto* shared = new QWidget(box);
        auto* line = new QHBoxLayout(shared);
        line->setContentsMargins(0, 0, 0, 0);
        cells[cell - 1]->setParent(shared);
        cells[cell]->setParent(shared);
        line->addWidget(cells[cell - 1], 1);
        line->addWidget(cells[cell], 1);
        cells[cell - 1] = shared;
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(cell));
      }
      for (std::size_t cell = 0; cell < cells.size(); ++cell) {
        // The last control of a short row takes the rest of the row.
        int span = cell + 1 == cells.size() ? static_cast<int>(columns - cell) : 1;
        grid->addWidget(cells[cell], rowIndex, static_cast<int>(cell), 1, span);
        if (auto* label = qobject_cast<QLabel*>(cells[cell]); label && cell + 1 < cells.size()) {
          label->setBuddy(cells[cell + 1]);
        }
      }
      if (!cells.empty()) ++rowIndex;
    }
    column->addWidget(box);
    grids.push_back(grid);
  }
  AlignFieldColumns(grids);

  // Children that no group names still show, after the groups.
  for (QORVidWidget* child : model.GetChildren()) {
    if (std::find(placed.begin(), placed.end(), child) != placed.end()) continue;
    if (_captions.count(child)) continue;
    QWidget* widget = Materialize(*child, &container);
    column->addWidget(widget);
    tabOrder.push_back(widget);
  }
  column->addStretch(1);

  // The order of the controls in the style is the tab order.
  for (std::size_t index = 1; index < tabOrder.size(); ++index) {
    QWidget::setTabOrder(tabOrder[index - 1], tabOrder[index]);
  }
}

QString QtUiView::OwnGroupCaption(const std::string& groupId) {
  if (groupId == "TolerancesAndPrecisions") return tr("Tolerances and precisions");
  if (groupId == "MultipleAndAuthorizedValues") return tr("Multiple and authorized values");
  return QString();
}

void QtUiView::AlignFieldColumns(const std::vector<QGridLayout*>& grids) {
  // The fields of every group start where the widest caption of any group ends.
  int widest = 0;
  for (QGridLayout* grid : grids) {
    for (int row = 0; row < grid->rowCount(); ++row) {
      QLayoutItem* item = grid->itemAtPosition(row, 0);
      QWidget* widget = item ? item->widget() : nullptr;
      if (qobject_cast<QLabel*>(widget) || qobject_cast<QCheckBox*>(widget))
        widest = std::max(widest, widget->sizeHint().width());
    }
  }
  for (QGridLayout* grid : grids)
    grid->setColumnMinimumWidth(0, widest);
}

ModelDialog* QtUiView::MakeDialog(QORVidFraWindow& frame) {
  auto* dialog = new ModelDialog(_dialogParent);
  dialog->setObjectName(QString::fromUtf8(frame.GetName()));
  dialog->setModal(!_journalDriven);
  auto* layout = new QVBoxLayout(dialog);
  if (KindOf(frame) == Kind::Dialog) {
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->setObjectName("FrameButtons");
    layout->addWidget(buttons);
  }
  _bindings[&frame] = Binding{KindOf(frame), dialog};
  ConnectDialog(frame, *dialog);
  SyncFrame(frame, *dialog);
  return dialog;
}

void QtUiView::ConnectDialog(QORVidFraWindow& frame, ModelDialog& dialog) {
  QORVidFraWindow* target = &frame;
  connect(&dialog, &ModelDialog::escapePressed, this, [this, target] {
    if (!IsBound(target)) return;
    if (KindOf(*target) != Kind::Dialog) return;
    DeliverFrameAnswer(*target, static_cast<QORVidFraDialog*>(target)->GetEscapeButton());
  });
  connect(&dialog, &ModelDialog::closeRequested, this, [this, target] {
    if (!IsBound(target) || !target->GetCloseButtonFlag()) return;
    DeliverFrameAnswer(*target, QORButtonCancel);
  });
  auto* buttons = dialog.findChild<QDialogButtonBox*>("FrameButtons");
  if (!buttons) return;
  connect(buttons, &QDialogButtonBox::clicked, this, [this, target, buttons](QAbstractButton* button) {
    if (!IsBound(target)) return;
    DeliverFrameAnswer(*target, ModelButton(buttons->standardButton(button)));
  });
}

void QtUiView::DeliverFrameAnswer(QORVidFraWindow& frame, int button) {
  if (KindOf(frame) != Kind::Dialog || button == 0) return;
  auto* dialog = static_cast<QORVidFraDialog*>(&frame);
  if (button == QORButtonOK) {
    // The entry being typed is checked first, as a person expects of OK; a warning then, or one
    // that ending the editing showed during this same press, leaves the dialog open.
    const bool refusedByEnter = std::exchange(_refuseEnterAnswer, false);
    if (FinishPendingEditing(dialog) || refusedByEnter) return;
    if (_warnedDuringPress && _warnedPress == _presses) return;
    Deliver(
        UserEvent{UserEventKind::Accept, {}, {}, -1}, [dialog] { return qor::UserAccept(*dialog); }, dialog);
    return;
  }
  Deliver(
      UserEvent{UserEventKind::Reject, {}, {}, -1}, [dialog] { return qor::UserReject(*dialog); }, dialog);
}

// ---- Keeping Qt widgets in step with the model ----

void QtUiView::SyncVisibility(QORVidWidget& model, QWidget& widget) {
  // A widget without a parent would become a window of its own: frames show through OnFrameShown.
  if (!widget.parentWidget() || widget.isWindow()) return;
  widget.setHidden(!model.GetVisibleFlag());
}

void QtUiView::SyncLineEdit(QORVidCtlLineEditor& model, QLineEdit& edit) {
  QString text = ToQt(model.GetDisplayText());
  // Unchanged texts are left alone so that the cursor stays where the user is typing.
  if (edit.text() != text) edit.setText(text);
  edit.setMaxLength(model.GetMaxLength() > 0 ? model.GetMaxLength() : 32767);
  auto* adapter = qobject_cast<VidValidatorAdapter*>(const_cast<QValidator*>(edit.validator()));
  QORVidValidator* validator = model.GetValidator();
  QORVidValidator* shown = adapter ? adapter->GetValidator() : nullptr;
  if (validator == shown) return;
  if (adapter) {
    adapter->Detach();
    adapter->deleteLater();
  }
  edit.setValidator(validator ? new VidValidatorAdapter(validator, &edit) : nullptr);
}

// The lines come from the model's own through the combo's ComboLinesModel, refreshed when they
// change (OnWidgetChanged): only the selection is copied here.
void QtUiView::SyncCombo(QORVidCtlBaseCombo& model, QComboBox& combo) {
  int selected = model.GetSelectedIndex();
  combo.setCurrentIndex(selected >= 0 && selected < combo.count() ? selected : -1);
}

void QtUiView::SyncButtons(QORVidFraDialog& frame, QDialogButtonBox& buttons) {
  QDialogButtonBox::StandardButtons wanted;
  for (const StandardButton& button : kStandardButtons) {
    if (frame.GetStandardButtons() & button.model) wanted |= button.qt;
  }
  if (buttons.standardButtons() != wanted) buttons.setStandardButtons(wanted);
  for (const StandardButton& button : kStandardButtons) {
    QPushButton* shown = buttons.button(button.qt);
    if (!shown) continue;
    shown->setEnabled(frame.GetButtonEnableFlag(button.model));
    shown->setDefault(frame.GetDefaultButton() == button.model);
    shown->setAutoDefault(frame.GetDefaultButton() == button.model);
  }
}

void QtUiView::SyncFrame(QORVidFraWindow& frame, ModelDialog& dialog) {
  // An applicative widget given after the frame was first shown joins it above the buttons.
  QORVidWidget* content = frame.GetApplicativeWidget();
  auto* column = qobject_cast<QVBoxLayout*>(dialog.layout());
  if (content && column && !WidgetFor(*content)) column->insertWidget(0, Materialize(*content, &dialog));
  const QString title = _titleProvider ? _titleProvider(frame, ToQt(frame.GetTitle())) : QString();
  dialog.setWindowTitle(title.isEmpty() ? ToQt(frame.GetTitle()) : title);
  Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
  if (frame.GetCloseButtonFlag()) flags |= Qt::WindowCloseButtonHint;
  if (dialog.windowFlags() != flags) dialog.setWindowFlags(flags);
  if (QLayout* layout = dialog.layout()) {
    int margin = frame.GetCompactFlag() ? 6 : 11;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(frame.GetCompactFlag() ? 4 : 6);
    layout->setSizeConstraint(frame.GetResizableFlag() ? QLayout::SetDefaultConstraint : QLayout::SetFixedSize);
  }
  dialog.setSizeGripEnabled(frame.GetResizableFlag());
  auto* buttons = dialog.findChild<QDialogButtonBox*>("FrameButtons");
  if (KindOf(frame) == Kind::Dialog && buttons) SyncButtons(static_cast<QORVidFraDialog&>(frame), *buttons);
}

void QtUiView::Sync(QORVidWidget& model, const Binding& binding) {
  QWidget* widget = binding.widget;
  if (!widget) return;
  QSignalBlocker blocker(widget);
  switch (binding.kind) {
  case Kind::LineEditor:
    SyncLineEdit(static_cast<QORVidCtlLineEditor&>(model), *static_cast<QLineEdit*>(widget));
    break;
  case Kind::CheckBox: {
    auto& box = static_cast<QORVidCtlButton&>(model);
    auto* shown = static_cast<QCheckBox*>(widget);
    shown->setText(WithMnemonic(*shown, ToQt(box.GetLabel())));
    shown->setChecked(box.GetCheckState() != 0);
    break;
  }
  case Kind::Button:
    static_cast<QPushButton*>(widget)->setText(ButtonText(static_cast<QORVidCtlButton&>(model).GetLabel()));
    break;
  case Kind::Combo:
    SyncCombo(static_cast<QORVidCtlBaseCombo&>(model), *static_cast<QComboBox*>(widget));
    break;
  case Kind::Label:
    static_cast<QLabel*>(widget)->setText(WithMnemonic(*widget, ToQt(static_cast<QORVidGPLabel&>(model).GetText())));
    break;
  case Kind::Dialog:
  case Kind::Window:
    if (auto* dialog = qobject_cast<ModelDialog*>(widget)) SyncFrame(static_cast<QORVidFraWindow&>(model), *dialog);
    return;
  case Kind::StyledControl:
  case Kind::MessageBox:
  case Kind::Other:
    break;
  }
  widget->setEnabled(model.GetEnableFlag());
  SyncVisibility(model, *widget);
}

void QtUiView::Forget(QORVidWidget& model) {
  if (_unfinished == &model) _unfinished = nullptr;
  if (_enterIn == &model) _enterIn = nullptr;
  _captions.erase(&model);
  _heldFrames.erase(std::remove(_heldFrames.begin(), _heldFrames.end(), &model), _heldFrames.end());
  _shownFrames.erase(std::remove(_shownFrames.begin(), _shownFrames.end(), &model), _shownFrames.end());
  auto found = _bindings.find(&model);
  if (found == _bindings.end()) return;
  QPointer<QWidget> widget = found->second.widget;
  _bindings.erase(found);
  if (!widget) return;
  QObject::disconnect(widget, nullptr, this, nullptr);
  if (auto* combo = qobject_cast<QComboBox*>(widget.data())) {
    if (auto* lines = qobject_cast<ComboLinesModel*>(combo->model())) lines->Detach();
  }
  if (auto* edit = qobject_cast<QLineEdit*>(widget.data())) {
    if (auto* adapter = qobject_cast<VidValidatorAdapter*>(const_cast<QValidator*>(edit->validator()))) {
      adapter->Detach();
    }
  }
  bool wasFrame = widget->isWindow() && widget->isVisible();
  widget->hide();
  // Deleted later: the widget may be the one whose signal is being handled.
  widget->deleteLater();
  if (wasFrame) ReturnFocus();
}

// ---- The model's calls ----

void QtUiView::OnWidgetChanged(QORVidWidget& widget, qor::WidgetChange change) {
  if (change == qor::WidgetChange::Destroyed) {
    Forget(widget);
    return;
  }
  // Lines changed before the widget was announced are not told: its announcement refreshes them.
  const bool linesMayHaveChanged = change == qor::WidgetChange::Lines || change == qor::WidgetChange::Created;
  if (linesMayHaveChanged) RefreshComboLines(widget);
  if (change == qor::WidgetChange::Created) return;
  if (auto caption = _captions.find(&widget); caption != _captions.end() && caption->second) {
    caption->second->setTitle(ToQt(static_cast<QORVidGPLabel&>(widget).GetText()));
  }
  Binding* binding = Find(&widget);
  if (!binding || !binding->widget) return;
  if (change == qor::WidgetChange::Layout && binding->kind == Kind::StyledControl) {
    LayOutStyledControl(static_cast<QORVidCtl&>(widget), *binding->widget);
    return;
  }
  Sync(widget, *binding);
}

void QtUiView::RefreshComboLines(QORVidWidget& widget) {
  Binding* binding = Find(&widget);
  if (!binding || binding->kind != Kind::Combo || !binding->widget) return;
  auto* combo = static_cast<QComboBox*>(binding->widget.data());
  auto* lines = qobject_cast<ComboLinesModel*>(combo->model());
  if (!lines) return;
  QSignalBlocker blocker(combo);
  lines->Refresh();
  // A reset model leaves the combo on its first line: the model's selection comes back.
  SyncCombo(static_cast<QORVidCtlBaseCombo&>(widget), *combo);
}

void QtUiView::SetJournalDriven(bool driven) {
  // Frames take it when they are made: a replay starts and ends with none open.
  _journalDriven = driven;
}

void QtUiView::HoldFrames(MessagePresenter& presenter) {
  if (_holding) return;
  _holding = &presenter;
  _heldPresenter = _presenter;
  _presenter = &presenter;
}

void QtUiView::ReleaseFrames(bool reveal) {
  if (!_holding) return;
  _presenter = _heldPresenter;
  _holding = nullptr;
  _heldPresenter = nullptr;
  std::vector<QORVidFraWindow*> held = std::move(_heldFrames);
  _heldFrames.clear();
  if (!reveal) return;
  const std::vector<QORVidFraWindow*> open = qor::OpenFrames();
  for (QORVidFraWindow* frame : held) {
    if (std::find(open.begin(), open.end(), frame) != open.end()) OnFrameShown(*frame);
  }
}

void QtUiView::OnFrameShown(QORVidFraWindow& frame) {
  if (KindOf(frame) == Kind::MessageBox) return;
  if (_holding) {
    if (std::find(_heldFrames.begin(), _heldFrames.end(), &frame) == _heldFrames.end()) _heldFrames.push_back(&frame);
    return;
  }
  Binding* binding = Find(&frame);
  auto* dialog = binding ? qobject_cast<ModelDialog*>(binding->widget.data()) : nullptr;
  if (!dialog) dialog = MakeDialog(frame);
  _shownFrames.erase(std::remove(_shownFrames.begin(), _shownFrames.end(), &frame), _shownFrames.end());
  _shownFrames.push_back(&frame);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

void QtUiView::OnFrameHidden(QORVidFraWindow& frame) {
  _heldFrames.erase(std::remove(_heldFrames.begin(), _heldFrames.end(), &frame), _heldFrames.end());
  _shownFrames.erase(std::remove(_shownFrames.begin(), _shownFrames.end(), &frame), _shownFrames.end());
  if (QWidget* dialog = WidgetFor(frame)) dialog->hide();
  ReturnFocus();
}

void QtUiView::ReturnFocus() {
  // The keyboard goes back to the window the frames opened over, where the user was.
  QWidget* front = FrontDialog();
  if (!front) front = _dialogParent.data();
  if (front && front->isVisible()) front->activateWindow();
}

void QtUiView::ShowWarning(const QORUnicodeString& message, const std::string&, const std::string&) {
  ++_warningsShown;
  QPointer<QLineEdit> refused = RefusedEditor();
  const QString typed = refused && _deliveringFrom && WidgetFor(*_deliveringFrom) == refused ? _typedBefore
                        : refused                                                            ? refused->text()
                                                                                             : QString();
  if (_presenter) _presenter->ShowWarning(MessageParent(), tr("Warning"), ToQt(message));
  if (!refused || !_hintProvider) return;
  QString expected = _hintProvider(refused->objectName().toStdString());
  if (!expected.isEmpty()) ShowRefusal(*refused, typed, expected);
}

QLineEdit* QtUiView::RefusedEditor() const {
  if (_deliveringFrom) {
    auto found = _bindings.find(_deliveringFrom);
    if (found != _bindings.end() && found->second.kind == Kind::LineEditor)
      return static_cast<QLineEdit*>(found->second.widget.data());
  }
  QDialog* front = FrontDialog();
  auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  return front && focused && front->isAncestorOf(focused) ? focused : nullptr;
}

void QtUiView::ShowRefusal(QLineEdit& editor, const QString& typed, const QString& hint) {
  editor.setProperty("refused", true);
  editor.setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #c62828; border-radius: 2px; }"));
  auto* label = editor.window()->findChild<QLabel*>(editor.objectName() + "Hint");
  // The hint goes under the field, in the cell of the group's grid that holds it.
  QWidget* inCell = &editor;
  while (inCell->parentWidget() && !qobject_cast<QGridLayout*>(inCell->parentWidget()->layout()))
    inCell = inCell->parentWidget();
  auto* grid = inCell->parentWidget() ? qobject_cast<QGridLayout*>(inCell->parentWidget()->layout()) : nullptr;
  const int index = grid ? grid->indexOf(inCell) : -1;
  if (!label && index >= 0) {
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    auto* cell = new QWidget(inCell->parentWidget());
    auto* stack = new QVBoxLayout(cell);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    grid->removeWidget(inCell);
    inCell->setParent(cell);
    stack->addWidget(inCell);
    label = new QLabel(cell);
    label->setObjectName(editor.objectName() + "Hint");
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { color: #c62828; }"));
    stack->addWidget(label);
    grid->addWidget(cell, row, column, rowSpan, columnSpan);
    inCell->show();
    cell->show();
  }
  if (label) {
    label->setText(RefusalHint(typed, hint));
    label->show();
  }
  // The user goes on where the entry was refused.
  editor.setFocus(Qt::OtherFocusReason);
  editor.selectAll();
}

void QtUiView::ClearRefusal(QLineEdit& editor) {
  if (!editor.property("refused").toBool()) return;
  editor.setProperty("refused", false);
  editor.setStyleSheet(QString());
  if (auto* label = editor.window()->findChild<QLabel*>(editor.objectName() + "Hint")) label->hide();
}

void QtUiView::ShowMessageBox(QORVidFraMessageBox& box) {
  if (_presenter)
    _presenter->ShowMessage(MessageParent(), ToIcon(box.GetActionIcon()), ToQt(box.GetTitle()), ToQt(box.GetText()));
}

// ---- User events ----

bool QtUiView::Deliver(const UserEvent& event, const std::function<qor::UserEventResult()>& act, QORVidWidget* origin) {
  if (_delivering) return false;
  if (_journalDriven) {
    if (Binding* binding = Find(origin)) Sync(*origin, *binding);
    if (_refusalListener)
      _refusalListener(
          tr("The journal being replayed answers this panel: Next Step runs its next line.").toStdString());
    return false;
  }
  // Only the OK of the Enter that ended an editing with a warning is refused, not a later one.
  if (event.kind != UserEventKind::Accept) _refuseEnterAnswer = false;
  _delivering = true;
  _deliveringFrom = origin;
  QWidget* shown = origin ? WidgetFor(*origin) : nullptr;
  _typedBefore = qobject_cast<QLineEdit*>(shown) ? static_cast<QLineEdit*>(shown)->text() : QString();
  qor::UserEventResult result = act();
  _delivering = false;
  _deliveringFrom = nullptr;
  // The model may have refused the change or answered it with another: show what it holds now.
  if (Binding* binding = Find(origin)) Sync(*origin, *binding);
  if (!result.done) {
    if (_refusalListener) _refusalListener(result.reason);
    return false;
  }
  if (_eventListener) _eventListener(event);
  return true;
}

bool QtUiView::DeliverFinish(QORVidCtlLineEditor& editor) {
  if (_unfinished == &editor) _unfinished = nullptr;
  const int warningsBefore = _warningsShown;
  Deliver(
      UserEvent{UserEventKind::Finish, editor.GetName(), {}, -1}, [&editor] { return qor::UserFinish(editor); },
      &editor);
  if (_warningsShown == warningsBefore) return false;
  // Counted after the warning closed: the presses that closed it are not this one's.
  _warnedDuringPress = true;
  _warnedPress = _presses;
  return true;
}

bool QtUiView::FinishPendingEditing(const QORVidWidget* origin) {
  QORVidCtlLineEditor* editor = _unfinished;
  if (!editor || editor == origin) return false;
  if (!IsBound(editor) || !editor->GetEnableFlag() || !editor->GetVisibleFlag()) {
    _unfinished = nullptr;
    return false;
  }
  return DeliverFinish(*editor);
}

} // namespace studio
