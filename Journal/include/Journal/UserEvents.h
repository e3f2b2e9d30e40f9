// The user events of a journal, made on the controls of the front-most frame as a person would.
#pragma once

#include "Journal/JournalSyntax.h"

#include <string>

namespace zundrel {

/// Makes the event of a Type, Finish, Click, Tick, Untick, Choose, Ok or Cancel command through the
/// platform's user events. Answers "" when it was made, else why a person could not have made it:
/// no such control, a control of another kind, hidden, disabled, a box already in that state, a
/// combo line that does not exist, no dialog frame, or the platform's own refusal.
std::string MakeUserEvent(const JournalCommand& command);

} // namespace zundrel
