// The command that publishes the selected parameter as a parameter port on the product's root.
#pragma once

#include "CommandFramework.h"
#include "ParameterModel.h"

class QORPLMParmSynchroChooserCtl;

/// Takes the parameter and the publication holder (the root of the selected path) from the current
/// selection, refuses a parameter that is already published, asks for the name in a dialog frame
/// holding the name chooser, and on OK publishes the parameter under that name. Every problem is
/// reported in a message box as the command ends. Created by name ("QORPLMParmPublishSynchroCmd").
class QOR_EXPORT QORPLMParmPublishSynchroCmd : public QORStateCommand {
public:
  /// The value is not used.
  explicit QORPLMParmPublishSynchroCmd(int unused = 1);
  ~QORPLMParmPublishSynchroCmd() override;

  void BuildGraph() override;
  /// Fills the current parameter and the publication holder from the first selected path that
  /// designates a parameter. E_FAIL without a holder or without a parameter; when nothing is
  /// found both stay as they were.
  HRESULT GetCurrentParm();
  /// "QORPLMParmPublishSynchroCmd" for level 0 or less, else the agent base's answer for level - 1.
  const char* GetResourceFilename(int level) const override;

private:
  // Conditions and actions of the graph.
  bool IsParamPublished(void* data);
  bool LaunchDialog(void* data);
  bool OnErrorFound(void* data);

  // Handlers of the frame's accept and reject events.
  void OnParamSelectionPanelOK(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void OnParamSelectionPanelClose(QORBaseUnknown* sender, QORSYPEventArgs* args);

  /// Creates the publication under `name` cleaned by the name rules. A refusal by the platform sets
  /// the status key and accepts the Cancel agent; an empty name is reported at once.
  HRESULT CreateAndUpdatePub(QORUnicodeString name);
  /// A message box with the command as parent; nothing when the text or the title is empty.
  void ShowProblem(const QORUnicodeString& text, const QORUnicodeString& title, QORVidFraWindow::ActionIcon icon);

  void CreateDialogFrame(const QORUnicodeString& title);
  void AddFrameHandlers();
  void RemoveCreatedPublication();

  QORICkeParm_var _currentParameter;
  PLMIPublications_var _publicationHolder;
  PLMIPublication_var _publication;
  QORVidFraDialog* _dialogFrame = nullptr;         // owned: RequestDelayedDestruction
  QORPLMParmSynchroChooserCtl* _chooser = nullptr; // owned: RequestDelayedDestruction
  /// Why the command ends abnormally; also the catalog key of the message shown for it.
  QORString _statusKey;
  /// The platform's own messages for a refused publication, one after the other.
  QORUnicodeString _errorText;
  QORDialogAgent* _okAgent = nullptr;     // owned: QORCommandDeletion
  QORDialogAgent* _cancelAgent = nullptr; // owned: QORCommandDeletion
};
