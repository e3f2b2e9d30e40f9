// The platform's generic reorder command: it works on any selected object that offers a
// QORICmdReorder extension, and applies the order found to the owner's child parameters.
#pragma once

#include "Framework/QORExtensions.h"

#include <string>
#include <vector>

namespace qor {

struct ReorderValidation {
  HRESULT result = E_FAIL;
  /// The object whose children are reordered (null when refused).
  QORBaseUnknown_var reorderable;
  int type = 0;
  /// Why it was refused ("" when it was not).
  std::string message;
};

struct ReorderOutcome {
  bool applied = false;
  std::string message;
};

/// Each request records one Reorder fact saying what it did or why it was refused; an error raised
/// by the extension is caught at the event boundary and refuses the request.

/// Asks the extension of the selection's first leaf to validate the selection.
QOR_PLATFORM_API ReorderValidation ReorderValidate(QORCSO& selection);
/// An automatic reorder request; the order found is applied (only the children that take part
/// move, within the positions they hold). A refused request changes nothing.
QOR_PLATFORM_API ReorderOutcome ReorderAutomatic(QORCSO& selection, const QORUnicodeString& attribute,
                                                 const QORUnicodeString& option);
/// The user's own order of the children that take part, by id; applied.
QOR_PLATFORM_API ReorderOutcome ReorderByIds(QORCSO& selection, const std::vector<std::string>& ids);

} // namespace qor
