// The notification an edit command sends to its father when the user cancelled the panel.
#pragma once

#include "CommandFramework.h"

/// Sent by QORPLMParmEditCmd to its father when the user cancels. Each command keeps one instance
/// for its whole life, so a father tells OK from Cancel by comparing the object it receives.
class ZundrelCancelNotification : public QORNotification {
  QOR_DECLARE_CLASS(ZundrelCancelNotification)

  ZundrelCancelNotification();

protected:
  ~ZundrelCancelNotification() override;
};
