// The hello module's menu command, Greet, asks this extension whether the selection suits it.
#pragma once

#include "CommandFramework.h"

/// Offers QORIUserCommandTarget on the product's objects (the implementation type
/// "PLMProductObject"): a front end offers Greet while one object is selected, and not while a
/// parameter is. The extension keeps no data of its own.
class HelloGreetTarget : public QORIUserCommandTarget, public QORExtension {
  QOR_DECLARE_CLASS(HelloGreetTarget)

  HelloGreetTarget();

  /// True when the selection holds one object (the extended one).
  bool AcceptsSelection(QORCSO* selection) override;

  /// The extension entry handed to the platform when the extension is registered: the
  /// QORIUserCommandTarget interface of the extension bound to `object`, with a new reference.
  static void* CreateBOA(QORBaseUnknown* object, QORBaseUnknown* secondObject);

protected:
  ~HelloGreetTarget() override;
};
