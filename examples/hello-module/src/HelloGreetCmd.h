// The hello module's command: asks for a name in a dialog and greets it.
#pragma once

#include "CommandFramework.h"

class HelloGreetingCtl;

/// Opens a dialog frame holding the greeting panel. OK with a name greets it in a message box and
/// ends the command; OK without a name shows a warning and keeps the frame open; Cancel ends the
/// command without a word. Created by name ("HelloGreetCmd") or by the extension on objects.
class HelloGreetCmd : public QORStateCommand {
  QOR_DECLARE_CLASS(HelloGreetCmd)

  /// `name` pre-fills the name to greet (empty: none).
  explicit HelloGreetCmd(const QORUnicodeString& name = QORUnicodeString());

  void BuildGraph() override;
  /// "HelloGreetCmd" for level 0 or less, else the agent base's answer for level - 1.
  const char* GetResourceFilename(int level) const override;

  /// The factory registered as "HelloGreetCmd": a command with no name; the caller owns it, null
  /// when allocation fails.
  static QORBaseUnknown* Create();

protected:
  ~HelloGreetCmd() override;

private:
  // Actions of the graph.
  bool OpenFrame(void* data);
  bool GreetAndClose(void* data);
  bool Close(void* data);

  // Handlers of the frame's OK and Cancel.
  void OnFrameOK(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnFrameCancel(QORBaseUnknown* sender, QORSYPEventArgs* args);

  QORUnicodeString _name;
  QORVidFraDialog* _frame = nullptr;      // owned: RequestDelayedDestruction
  HelloGreetingCtl* _panel = nullptr;     // owned: RequestDelayedDestruction
  QORDialogAgent* _okAgent = nullptr;     // owned: QORCommandDeletion
  QORDialogAgent* _cancelAgent = nullptr; // owned: QORCommandDeletion
};
