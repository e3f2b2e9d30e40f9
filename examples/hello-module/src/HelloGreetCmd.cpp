// The hello module's greeting command, its graph and its meta-class.
#include "HelloGreetCmd.h"

#include "HelloGreetingCtl.h"

#include <new>

namespace {

// Asks for a name in a dialog frame and shows a greeting made from it in a message box. The
// frame's button events reach OnFrameOK and OnFrameCancel, which accept one of two agents; the
// transitions out of the asking state test those agents and run GreetAndClose or Close. BuildGraph
// must come before OpenFrame, because the button handlers use the agents it makes, and the closing
// actions need the frame OpenFrame makes.
constexpr const char* kCatalog = "HelloGreetCmd";

QORUnicodeString Text(const char* key) {
  return QORMsgCatalog::BuildMessage(kCatalog, key);
}

using Handler = QORSYPWRefMethEventHandler<HelloGreetCmd>;

/// Calls `method` of `command` each time `frame` raises `event`; the frame keeps the handler, which
/// reaches the command weakly.
void AddFrameHandler(QORVidFraDialog& frame, const QORSYPEvent& event, HelloGreetCmd& command, Handler::Method method) {
  // The local handle takes over the reference from new and drops it on return, so the handler then
  // lives by the frame's.
  auto handler = QORHandle<Handler>::Adopt(new Handler(method, HelloGreetCmd::MetaObject()));
  handler->SetTarget(&command);
  frame.AddHandler(event, handler.get(), 0);
}

} // namespace

QORMetaClass* HelloGreetCmd::MetaObject() {
  // Retrieved once, on the first call; the parent's meta-class is obtained first, as an argument.
  // The type queries below all answer from this one object.
  static QORMetaClass* const metaClass = RetrieveMetaObject(ClassName(), 1, QORStateCommand::MetaObject(), "QORNull",
                                                            "HelloModule", sizeof(HelloGreetCmd));
  return metaClass;
}

QORMetaClass* HelloGreetCmd::GetMetaObject() const {
  return MetaObject();
}

const char* HelloGreetCmd::IsA() const {
  return MetaObject()->GetClassName();
}

int HelloGreetCmd::IsAKindOf(const char* name) const {
  return MetaObject()->IsAKindOf(name);
}

HelloGreetCmd::HelloGreetCmd(const QORUnicodeString& name) : QORStateCommand("HelloGreet"), _name(name) {}

HelloGreetCmd::~HelloGreetCmd() {
  // Frame and panel are asked to go later rather than deleted here. The tests cover a command that
  // ends before its graph was built or its frame opened.
  if (_frame) _frame->RequestDelayedDestruction();
  _frame = nullptr;
  if (_panel) _panel->RequestDelayedDestruction();
  _panel = nullptr;
  if (_okAgent) QORCommandDeletion(_okAgent);
  _okAgent = nullptr;
  if (_cancelAgent) QORCommandDeletion(_cancelAgent);
  _cancelAgent = nullptr;
}

QORBaseUnknown* HelloGreetCmd::Create() {
  // Gives null instead of throwing when memory runs out.
  return new (std::nothrow) HelloGreetCmd();
}

const char* HelloGreetCmd::GetResourceFilename(int level) const {
  // Level 0 is this class's own name; level 1 becomes level 0 of QORDialogAgent, and so on.
  if (level <= 0) return ClassName();
  return QORDialogAgent::GetResourceFilename(level - 1);
}

void HelloGreetCmd::BuildGraph() {
  QORDialogState* start = GetInitialState("Start");
  QORDialogState* asking = AddDialogState("AskingName");
  // The agents are the command's, deleted in its destructor.
  _okAgent = new QORDialogAgent("GreetOKAgent");
  _cancelAgent = new QORDialogAgent("GreetCancelAgent");
  asking->AddDialogAgent(_okAgent);
  asking->AddDialogAgent(_cancelAgent);

  // No condition: opening the frame waits for no agent.
  AddTransition(start, asking, nullptr, Action(&HelloGreetCmd::OpenFrame));
  // Neither this transition nor the next names a following state, so both lead out of the dialog,
  // with or without a greeting.
  AddTransition(asking, nullptr, IsOutputSetCondition(_okAgent), Action(&HelloGreetCmd::GreetAndClose));
  AddTransition(asking, nullptr, IsOutputSetCondition(_cancelAgent), Action(&HelloGreetCmd::Close));
}

bool HelloGreetCmd::OpenFrame(void* /*data*/) {
  _frame = new QORVidFraDialog(this, "HelloGreetFrame");
  _panel = new HelloGreetingCtl(_name);
  _frame->SetStandardButtons(QORButtonOK | QORButtonCancel);
  _frame->SetDefaultButton(QORButtonOK);
  _frame->SetEscapeButton(QORButtonCancel);
  // The frame stays open until the command hides it: OK without a name keeps it.
  _frame->SetAutoCloseFlag(false);
  _frame->SetApplicativeWidget(_panel);
  _frame->SetTitle(Text("Title"));
  // Connected before the frame is shown, so that no click goes unheard.
  AddFrameHandler(*_frame, QORVidFraDialog::AcceptButtonClicked(), *this, &HelloGreetCmd::OnFrameOK);
  AddFrameHandler(*_frame, QORVidFraDialog::RejectButtonClicked(), *this, &HelloGreetCmd::OnFrameCancel);
  _frame->SetVisibleFlag(true);
  return true;
}

void HelloGreetCmd::OnFrameOK(QORBaseUnknown* /*sender*/, QORSYPEventArgs* /*args*/) {
  // Returning without accepting the agent leaves the transition's condition unmet, so the user can
  // type a name and press OK again.
  if (_panel->GetName().IsEmpty()) {
    QORShowWarning(Text("NoName"), "warning", "Warning");
    return;
  }
  _okAgent->Accept();
}

void HelloGreetCmd::OnFrameCancel(QORBaseUnknown* /*sender*/, QORSYPEventArgs* /*args*/) {
  _cancelAgent->Accept();
}

bool HelloGreetCmd::GreetAndClose(void* data) {
  // With auto-close on, the box closes itself and gives up its own creation reference.
  auto* box = new QORVidFraMessageBox(this, "HelloGreeting");
  box->SetStandardButtons(QORButtonClose);
  box->SetEscapeButton(QORButtonClose);
  box->SetTitle(Text("Title"));
  // The panel still exists here: Close only hides the frame, and the destructor releases both.
  box->SetText(_panel->Greeting());
  box->SetActionIcon(QORVidFraWindow::Information);
  box->SetAutoCloseFlag(true);
  box->SetVisibleFlag(true);
  return Close(data);
}

bool HelloGreetCmd::Close(void* /*data*/) {
  // Expects OpenFrame to have run, as the frame is used without a test.
  _frame->SetVisibleFlag(false);
  return true;
}
