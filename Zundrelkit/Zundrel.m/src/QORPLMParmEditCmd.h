// The parameter edit command: it opens the edit panel in an OK/Cancel frame, checks the entries
// on OK and writes them into the parameter.
#pragma once

#include "CommandFramework.h"
#include "ParameterModel.h"
#include "QORPLMParmModes.h"
#include "ZundrelCancelNotification.h"
#include "ZundrelOKNotification.h"

class QORPLMParmEditPanel;

/// A state command in two states: "InitialState" opens the frame at once, "PanelInitialization"
/// waits until OK (with entries that pass the checks) or Cancel accepts the end agent. The father
/// receives the command's own OK or Cancel notification first. The command has no meta-class of
/// its own: it answers as QORStateCommand.
class QOR_EXPORT QORPLMParmEditCmd : public QORStateCommand {
public:
  /// A command without parameter (created by name): its panel cannot load, so the start ends in
  /// the platform's null-handle error at the event boundary.
  QORPLMParmEditCmd();
  /// A command on `parameter`; `publisher` is accepted and not kept.
  QORPLMParmEditCmd(QORIPLMParameter_var parameter, QORIParmPublisher_var publisher);
  /// Releases the notifications, the frame and the panel, the agents and the parameter, in that order.
  ~QORPLMParmEditCmd() override;

  void BuildGraph() override;

  /// The command's own notifications (no new reference).
  QORNotification* GetOKNotification() const;
  QORNotification* GetCancelNotification() const;

  /// "QORPLMParmEditCmd" for level 0 or less, else the dialog agent's answer for level - 1.
  const char* GetResourceFilename(int level) const override;

private:
  using FrameHandler = void (QORPLMParmEditCmd::*)(QORBaseUnknown* sender, QORSYPEventArgs* args);

  /// The action of the first transition: creates the frame and the panel. False, without any
  /// change, when the frame exists already.
  bool InitPanel(void* data);
  void AddFrameHandler(const QORSYPEvent& event, FrameHandler handler);

  /// Accept event of the frame: checks the entries and, when both checks pass, writes them, sends
  /// the OK notification and accepts the end agent. A failed check leaves everything as it was.
  void OnParamEditPanelOK(QORBaseUnknown* sender, QORSYPEventArgs* args);
  /// Reject event of the frame: sends the Cancel notification and accepts the end agent.
  void OnParamEditPanelClose(QORBaseUnknown* sender, QORSYPEventArgs* args);
  void EndWith(QORNotification* notification);

  /// The value, the authorized values and the multiple values against the limits (numbers in MKS
  /// units). Shows at most one warning; S_OK or E_FAIL.
  HRESULT CheckRanges(double value, double minimalValue, LimitMode minimalLimitMode, double maximalValue,
                      LimitMode maximalLimitMode, QORIList_var& multipleValues, QORIList_var& authorizedValues);
  /// The tolerances and precisions against each other and the value. May show up to three
  /// warnings; S_OK or E_FAIL.
  HRESULT CheckTolPrecision(double value, double toleranceMin, double toleranceMax, double precisionMin,
                            double precisionMax);

  // Owned by the state command base.
  QORDialogState* _initialState = nullptr;
  QORDialogState* _panelState = nullptr;
  // Created here, released with QORCommandDeletion.
  QORDialogAgent* _errorAgent = nullptr;
  QORDialogAgent* _endAgent = nullptr;
  // Created by InitPanel, released with RequestDelayedDestruction.
  QORVidFraDialog* _dialogFrame = nullptr;
  QORPLMParmEditPanel* _panel = nullptr;
  QORIPLMParameter_var _parameter;
  QORHandle<ZundrelCancelNotification> _cancelNotification;
  QORHandle<ZundrelOKNotification> _okNotification;
};
