// The notification an edit command sends to its father when the user confirmed the panel.
#pragma once

#include "CommandFramework.h"

/// Sent by QORPLMParmEditCmd to its father after a successful OK. Each command keeps one instance
/// for its whole life, so a father tells OK from Cancel by comparing the object it receives.
class ZundrelOKNotification : public QORNotification {
  QOR_DECLARE_CLASS(ZundrelOKNotification)

  ZundrelOKNotification();

protected:
  ~ZundrelOKNotification() override;
};
