// The hello module's extension: editing a product object opens the greeting command on it.
#pragma once

#include "CommandFramework.h"

/// Offers QORIEdit on the product's objects (the implementation type "PLMProductObject"). Only
/// Activate differs from QORExtIEdit; the extension keeps no data of its own.
class HelloObjectEdit : public QORExtIEdit {
  QOR_DECLARE_CLASS(HelloObjectEdit)

  HelloObjectEdit();

  /// A new HelloGreetCmd (owned by the caller) that greets the leaf of `path` by its display name.
  /// Null for a null path or a path without leaf; an empty name when the leaf has no display name.
  QORCommand* Activate(QORPathElement* path) override;

  /// The extension entry handed to the platform when the extension is registered: the QORIEdit
  /// interface of the extension bound to `object`, with a new reference.
  static void* CreateBOA(QORBaseUnknown* object, QORBaseUnknown* secondObject);

protected:
  ~HelloObjectEdit() override;
};
