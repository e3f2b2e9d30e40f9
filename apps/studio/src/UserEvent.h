// A user event that the studio's view handed to the UI model, as a journal would name it.
#pragma once

#include <string>

namespace studio {

enum class UserEventKind { Type, Finish, Click, Tick, Untick, Choose, Accept, Reject };

struct UserEvent {
  UserEventKind kind = UserEventKind::Click;
  /// The name of the control ("" for Accept and Reject, which act on the front-most dialog).
  std::string control;
  /// Type: the text the user's editing left in the editor.
  std::string text;
  /// Choose: the line chosen, from 0.
  int line = -1;
};

} // namespace studio
