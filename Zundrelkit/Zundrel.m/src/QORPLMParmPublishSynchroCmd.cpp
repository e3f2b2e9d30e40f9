// The command that publishes the selected parameter as a parameter port on the product's root.
#include "QORPLMParmPublishSynchroCmd.h"

#include "QORPLMParmSynchroChooserCtl.h"
#include "ZundrelEntryPoints.h"

#include <new>

namespace {

// Runs as a small state machine. The initial test finds the selected parameter and the object that
// will hold its publication, and either ends with a warning when a port already points at the
// parameter or opens a panel with a proposed name. OK creates the publication from the name in the
// editor. Failures and cancellation leave a key in _statusKey before the Cancel agent is accepted,
// and the end action picks its message by that key. The command owns the panel, the chooser and
// both agents until its destructor.
constexpr const char* kCatalog = "QORPLMParmPublishSynchroCmd";
// Status keys; all but the refusal marker are keys of the command's catalog.
constexpr const char* kAlreadyPublished = "ParamAlreadyPublished";
constexpr const char* kSelectionFailed = "ParamSelectionFailed";
constexpr const char* kPanelCanceled = "ParamSelectionPanelCanceled";
// Besides its own message, this key supplies the title shown over the platform's refusal text.
constexpr const char* kPortCreationFailed = "ParameterPortCreationFailed";
// Marks that the error text holds the platform's own refusal message; never looked up.
constexpr const char* kPlatformRefusal = "IWontBeYourFather";
// A publication name keeps one character less than the editor accepts.
constexpr int kPublicationNameMaxLength = 99;

using Handler = QORSYPWRefMethEventHandler<QORPLMParmPublishSynchroCmd>;

bool IsStatus(const QORString& status, const char* key) {
  return status.Str() == key;
}

QORUnicodeString CatalogText(const QORString& key) {
  return QORGetNlsString(kCatalog, key, nullptr);
}

// Passes no parameters and an empty text to the message builder; OnErrorFound tests the result for
// emptiness before showing it.
QORUnicodeString BuiltMessage(const QORString& key) {
  return QORMsgCatalog::BuildMessage(kCatalog, key, nullptr, 0, QORUnicodeString());
}

/// What follows the backslash that the platform's search finds in a full name; the whole name when
/// it has none or only a leading one.
QORUnicodeString ProposedPublicationName(const QORUnicodeString& fullName) {
  const int position = fullName.SearchSubString("\\", 0, 2);
  const int length = fullName.GetLengthInChar();
  // Position 4 in a name of 11 characters starts the proposal at 5 and takes 6 characters.
  // Position 0 and anything outside the name give the full name back.
  if (position < 1 || position >= length) return fullName;
  return fullName.SubString(position + 1, length - position - 1);
}

bool IsSpace(const QORUnicodeString& character) {
  // A match is the result 2 here, not the 0 that strcmp gives for equal texts.
  return character.Compare(" ") == 2;
}

/// One leading and one trailing space become "_"; then the name is cut to what a publication keeps.
QORUnicodeString ApplyPublicationNameRules(const QORUnicodeString& name) {
  QORUnicodeString clean = name;
  // Measured once: each replacement swaps one character for one, so the length still holds
  // afterwards. " a " becomes "_a " and then "_a_"; a lone space becomes "_" in the first step and
  // is left alone by the second.
  int length = clean.GetLengthInChar();
  if (length > 0 && IsSpace(clean.SubString(0, 1))) clean = QORUnicodeString("_") + clean.SubString(1, length - 1);
  if (length > 0 && IsSpace(clean.SubString(length - 1, 1))) clean = clean.SubString(0, length - 1) + "_";
  // A name of 120 characters keeps its first 99.
  if (length > kPublicationNameMaxLength) clean = clean.SubString(0, kPublicationNameMaxLength);
  return clean;
}

} // namespace

QORPLMParmPublishSynchroCmd::QORPLMParmPublishSynchroCmd(int /*unused*/)
    : QORStateCommand("PublishPLMSynchro", 64, 1) {}

// Frame and chooser exist only once the dialog was launched, and the agents only once the graph
// was built, hence the null tests. The widgets are asked to go later, while the agents are deleted
// at once.
QORPLMParmPublishSynchroCmd::~QORPLMParmPublishSynchroCmd() {
  if (_dialogFrame) _dialogFrame->RequestDelayedDestruction();
  _dialogFrame = nullptr;
  if (_chooser) _chooser->RequestDelayedDestruction();
  _chooser = nullptr;
  if (_okAgent) QORCommandDeletion(_okAgent);
  _okAgent = nullptr;
  if (_cancelAgent) QORCommandDeletion(_cancelAgent);
  _cancelAgent = nullptr;
  _statusKey = QORString();
  _errorText = QORUnicodeString();
  _publication = nullptr;
  _publicationHolder = nullptr;
  _currentParameter = nullptr;
}

void QORPLMParmPublishSynchroCmd::BuildGraph() {
  QORDialogState* initialState = GetInitialState("InitialState");
  QORDialogState* dialogState = AddDialogState("DialogState");

  // Both agents are owned by the command and deleted in its destructor.
  _okAgent = new QORDialogAgent("DialogOKAgent", 0, 3);
  _cancelAgent = new QORDialogAgent("DialogCANCELAgent", 0, 3);
  dialogState->AddDialogAgent(_okAgent);
  dialogState->AddDialogAgent(_cancelAgent);

  using Self = QORPLMParmPublishSynchroCmd;
  // This transition and the next test the same condition with opposite signs, so only one of them
  // can apply. The test also fills the members that both actions read.
  AddTransition(initialState, dialogState, NotCondition(&Self::IsParamPublished), Action(&Self::LaunchDialog));
  AddTransition(initialState, nullptr, Condition(&Self::IsParamPublished), Action(&Self::OnErrorFound));
  AddTransition(dialogState, nullptr, IsOutputSetCondition(_okAgent), nullptr);
  // The Cancel agent also serves failures: LaunchDialog and CreateAndUpdatePub accept it as the
  // panel's Cancel does. _statusKey must be set before Accept, since OnErrorFound chooses its
  // report by it.
  AddTransition(dialogState, nullptr, IsOutputSetCondition(_cancelAgent), Action(&Self::OnErrorFound));
}

// Level 0 names the command's own catalog; level 2 asks the dialog agent class for its level 1.
const char* QORPLMParmPublishSynchroCmd::GetResourceFilename(int level) const {
  if (level <= 0) return "QORPLMParmPublishSynchroCmd";
  return QORDialogAgent::GetResourceFilename(level - 1);
}

// Takes the first selected path whose selector yields a parameter and ignores the rest of the
// selection. Succeeds only when both the parameter and the holder for its publication were found.
HRESULT QORPLMParmPublishSynchroCmd::GetCurrentParm() {
  QORFrmEditor* editor = QORFrmEditor::GetCurrentEditor();
  QORCSO* selection = editor ? editor->GetCSO() : nullptr;
  const int size = selection ? selection->GetSize() : 0;
  for (int position = 1; position <= size; ++position) {
    QORBaseUnknown* element = selection->GetElement(position);
    if (!element || !element->IsAKindOf(QORPathElement::ClassName())) continue;
    auto* path = QORSysDynamicCast<QORPathElement>(QORPathElement::MetaObject(), element, QORPathElement::ClassName());
    if (!path) continue;
    QORIParmSelector_var selector(path->SearchObject(QORIParmSelector::ClassName()));
    if (!selector) continue;
    QORICkeParm_var parameter;
    selector->GetSelectedParm(parameter);
    if (!parameter) continue;

    _currentParameter = parameter;
    // The path is put back to its top first, so that the next child is taken from there and
    // becomes the publication holder.
    path->InitToTopElement();
    _publicationHolder = PLMIPublications_var(path->NextChildElement());
    break;
  }
  if (!_publicationHolder) return E_FAIL;
  return _currentParameter ? S_OK : E_FAIL;
}

// More than a test: it stores the parameter and holder that LaunchDialog needs and, on true, the
// status that OnErrorFound reports.
bool QORPLMParmPublishSynchroCmd::IsParamPublished(void* /*data*/) {
  if (FAILED(GetCurrentParm())) {
    // False sends an unusable selection down the dialog transition, where LaunchDialog finds no
    // parameter and reports the failed selection.
    _currentParameter = nullptr;
    return false;
  }
  QORILinkableObject_var linkable(_currentParameter);
  if (!linkable) return false;

  const QOROmbFilterOnInverseLink filter(nullptr, 0, false);
  QORListValQORBaseUnknown_var pointing;
  if (FAILED(QOROmbLinkApplicativeServices::FindPointingObjectsInSessionV2(linkable, pointing, filter))) return false;

  for (int position = 1; position <= pointing.Size(); ++position) {
    // Other objects may point at the parameter too; only one that is both a parameter and a
    // parameter port counts as a publication.
    QORIPLMParameter_var pointingParameter(pointing[position]);
    if (!pointingParameter) continue;
    QORIPLMParameterPort_var port(pointingParameter);
    if (!port) continue;
    _statusKey = kAlreadyPublished;
    return true;
  }
  return false;
}

bool QORPLMParmPublishSynchroCmd::LaunchDialog(void* /*data*/) {
  if (!_currentParameter || !_publicationHolder) {
    _statusKey = kSelectionFailed;
    _cancelAgent->Accept(nullptr, 0);
    return false;
  }
  // One command opens at most one panel.
  if (_dialogFrame) return false;

  // Must come first: the chooser that receives the name and the frame that receives the handlers
  // are both created here.
  CreateDialogFrame(BuiltMessage("PanelTitle"));
  _chooser->SetParameterEditor(ProposedPublicationName(_currentParameter->GetFullName()));
  AddFrameHandlers();
  return true;
}

void QORPLMParmPublishSynchroCmd::CreateDialogFrame(const QORUnicodeString& title) {
  // Frame and chooser are owned by the command and released in its destructor.
  _dialogFrame = new QORVidFraDialog(this, "QORPLMParmSynchroChooserPanel");
  _chooser = new QORPLMParmSynchroChooserCtl(_dialogFrame, "PLMParmSynchroChooserCtl", QORIPLMParameter_var());

  _dialogFrame->SetStandardButtons(QORButtonOK | QORButtonCancel);
  _dialogFrame->SetDefaultButton(QORButtonOK);
  _dialogFrame->SetEscapeButton(QORButtonCancel);
  // Without the close button, the panel is left by OK or by Cancel, which Escape also triggers, so
  // the command hears of it through its two handlers.
  _dialogFrame->SetCloseButtonFlag(false);
  // The frame stays open until the command hides or destroys it.
  _dialogFrame->SetAutoCloseFlag(false);
  _dialogFrame->SetButtonEnableFlag(QORButtonOK, true);
  _dialogFrame->SetApplicativeWidget(_chooser);
  _dialogFrame->SetTitle(title);
  _dialogFrame->SetCompactFlag(false);
  _dialogFrame->SetResizableFlag(true);
  _dialogFrame->SetVisibleFlag(true);
}

void QORPLMParmPublishSynchroCmd::AddFrameHandlers() {
  // The frame keeps its own references; the handlers reach the command weakly, so that an event
  // arriving after the command is gone calls nothing.
  auto* acceptHandler =
      new Handler(&QORPLMParmPublishSynchroCmd::OnParamSelectionPanelOK, QORStateCommand::MetaObject());
  // Adopt takes over the creation reference, so once this function returns only the frame's
  // references keep the handler alive.
  auto accept = QORHandle<QORSYPEventHandler>::Adopt(acceptHandler);
  acceptHandler->SetTarget(this);
  _dialogFrame->AddHandler(QORVidFraDialog::AcceptButtonClicked(), accept.get(), 0);

  auto* rejectHandler =
      new Handler(&QORPLMParmPublishSynchroCmd::OnParamSelectionPanelClose, QORStateCommand::MetaObject());
  auto reject = QORHandle<QORSYPEventHandler>::Adopt(rejectHandler);
  rejectHandler->SetTarget(this);
  _dialogFrame->AddHandler(QORVidFraDialog::RejectButtonClicked(), reject.get(), 0);
}

void QORPLMParmPublishSynchroCmd::OnParamSelectionPanelOK(QORBaseUnknown* /*sender*/, QORSYPEventArgs* /*args*/) {
  if (_dialogFrame && _chooser && _currentParameter && _publicationHolder) {
    const QORUnicodeString name = _chooser->GetParameterEditor();
    // The panel is hidden here only after the publication was created.
    if (SUCCEEDED(CreateAndUpdatePub(name))) _dialogFrame->SetVisibleFlag(false);
  }
  _okAgent->Accept(nullptr, 0);
}

void QORPLMParmPublishSynchroCmd::OnParamSelectionPanelClose(QORBaseUnknown* /*sender*/, QORSYPEventArgs* /*args*/) {
  if (_dialogFrame) _dialogFrame->SetVisibleFlag(false);
  _statusKey = kPanelCanceled;
  _cancelAgent->Accept(nullptr, 0);
}

// Creates a publication of the parameter port type that targets the current parameter, and keeps
// it in _publication for RemoveCreatedPublication.
HRESULT QORPLMParmPublishSynchroCmd::CreateAndUpdatePub(QORUnicodeString name) {
  if (!_chooser || !_currentParameter || !_publicationHolder) return E_FAIL;
  if (name.IsEmpty()) {
    // The user cleared the editor: say so rather than end without a word.
    ShowProblem(CatalogText("InvalidParameterName"), CatalogText("InvalidParameterName.Title"),
                QORVidFraWindow::Warning);
    return E_FAIL;
  }
  // Runs after the empty test, so a single space is not refused but published as "_".
  const QORUnicodeString cleanName = ApplyPublicationNameRules(name);

  QORILinkableObject_var target(_currentParameter);
  if (!target) return E_FAIL;
  QORIType_var portType;
  HRESULT result = QORCkeTypeProtectedServices::RetrieveKnowledgeType(
      QORPLMParameterPrivateServices::_usParameterPort.ConvertToChar(), portType);
  if (FAILED(result)) return result;

  PLMIPublication_var created;
  result = _publicationHolder->CreatePublication(0, portType, cleanName, target, created, nullptr);
  // A success code is not enough: the created object must also answer as a parameter port.
  if (SUCCEEDED(result) && QORIPLMParameterPort_var(created)) {
    _publication = created;
    return result;
  }

  auto error = QORHandle<QORError>::Adopt(QORError::QORGetLastError(result, nullptr));
  // The platform's own message is preferred when it left one; otherwise the catalog's general text
  // is used.
  if (error) {
    _statusKey = kPlatformRefusal;
    _errorText.Append(error->GetMessageText());
    error = nullptr;
    result = E_FAIL;
  } else {
    _statusKey = kPortCreationFailed;
  }
  // The report comes from OnErrorFound, on the Cancel transition.
  _cancelAgent->Accept(nullptr, 0);
  return result;
}

// An empty status means there is nothing to report, and a cancelled panel ends without a message.
// The keys not singled out, a failed selection and a failed port creation, fall through to the
// catalog lookup at the end.
bool QORPLMParmPublishSynchroCmd::OnErrorFound(void* /*data*/) {
  if (_statusKey.IsEmpty()) return true;
  if (IsStatus(_statusKey, kPanelCanceled)) {
    RemoveCreatedPublication();
    return true;
  }
  if (IsStatus(_statusKey, kAlreadyPublished)) {
    ShowProblem(CatalogText(_statusKey), CatalogText(_statusKey + ".Title"), QORVidFraWindow::Warning);
    return true;
  }
  // Has to be caught before the general lookup, since this marker has no catalog entry; only the
  // title comes from the catalog.
  if (IsStatus(_statusKey, kPlatformRefusal)) {
    ShowProblem(_errorText, CatalogText(QORString(kPortCreationFailed) + ".Title"), QORVidFraWindow::Warning);
    return true;
  }

  const QORUnicodeString text = BuiltMessage(_statusKey);
  const QORUnicodeString title = BuiltMessage(_statusKey + ".Title");
  // ShowProblem shows nothing for an empty text or title, so fixed words stand in when the catalog
  // gives none.
  if (!text.IsEmpty() && !title.IsEmpty())
    ShowProblem(text, title, QORVidFraWindow::Error);
  else
    ShowProblem("An error occurred", "Error", QORVidFraWindow::Error);
  RemoveCreatedPublication();
  return true;
}

// Does nothing when no publication was stored, as when the user cancels before OK.
void QORPLMParmPublishSynchroCmd::RemoveCreatedPublication() {
  if (_publicationHolder && _publication) _publicationHolder->RemovePublication(_publication);
}

void QORPLMParmPublishSynchroCmd::ShowProblem(const QORUnicodeString& text, const QORUnicodeString& title,
                                              QORVidFraWindow::ActionIcon icon) {
  if (text.IsEmpty() || title.IsEmpty()) return;
  // With auto-close on, the box closes itself and gives up its own creation reference.
  auto* box = new QORVidFraMessageBox(this, "MessageBox");
  box->SetStandardButtons(QORButtonClose);
  box->SetEscapeButton(QORButtonClose);
  box->SetTitle(title);
  box->SetText(text);
  box->SetActionIcon(icon);
  box->SetAutoCloseFlag(true);
  // Shown last, once its texts, buttons and closing behaviour are set.
  box->SetVisibleFlag(true);
}

// Returns null when memory for the command cannot be had, so the caller must test the result.
QORBaseUnknown* fctCreateQORPLMParmPublishSynchroCmd() {
  // The caller owns the new command.
  return new (std::nothrow) QORPLMParmPublishSynchroCmd(1);
}
