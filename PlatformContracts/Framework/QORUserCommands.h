// The commands a module offers to people: a front end with menus shows each one (the studio in its
// Parameter menu and toolbar) with its label, shortcut and icon, enabled when the command's
// extension accepts the selection, and starts it as a journal's `create` line starts it.
#pragma once

#include "Framework/QORDictionary.h"
#include "Framework/QORSelection.h"

/// The extension through which a command offered in the menus judges the selection. A module
/// registers it on the implementation types of the objects its command works on
/// (QORFillDictionary::Register with this interface); the command is offered while the first
/// selected object has it and it accepts the selection.
class QOR_PLATFORM_API QORIUserCommandTarget : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORIUserCommandTarget)

  /// Whether the command can start on `selection`, whose first element leads to the extended
  /// object. Asked whenever the selection or the session changes: answer at once, change nothing.
  virtual bool AcceptsSelection(QORCSO* selection) = 0;
};
using QORIUserCommandTarget_var = QORHandle<QORIUserCommandTarget>;

/// What a front end shows of a command. Every text is copied when it is registered.
struct QORUserCommandHeader {
  /// The name the command's class is registered under (QORFillDictionary::Register(name, factory)):
  /// the front end creates the command by it and starts it, as `create NAME` in a journal does.
  const char* commandClass;
  /// The message catalog and key of its label, read in the session's language; an '&' marks the
  /// letter that opens it from the menu ("&Greet...").
  const char* catalog;
  const char* labelKey;
  /// The catalog key of the longer text a front end shows as its tip; null for none.
  const char* tipKey;
  /// Its keys in portable text, as "Ctrl+Shift+G"; null for none. Keys a front end uses already
  /// are left out (and reported).
  const char* shortcut;
  /// An icon among the module's resources, relative to the folder its library lies in
  /// ("icons/HelloGreet.svg", SVG or PNG); null for none.
  const char* icon;
  /// The extension meta-class of its QORIUserCommandTarget; null for a command that any selection
  /// suits (offered whenever a product is open and no command runs).
  QORMetaClass* target;
};

class QOR_PLATFORM_API QORUserCommands {
public:
  /// Offers the command of `header` to the front ends, as a command of the module being loaded:
  /// called from one of its registration functions. A header without command class, catalog or
  /// label key is reported and ignored; a later header for the same command class replaces the
  /// earlier one, and is reported when another module offered that one.
  static void Register(const QORUserCommandHeader& header);
};
