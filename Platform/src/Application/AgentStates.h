// Which dialog states hold each agent, so that an agent leaving (deleted or destroyed) is taken out
// of every state that lists it.
#pragma once

#include "Framework/QORDialog.h"

namespace qor::framework {

void NoteAgentInState(const QORCommand* agent, QORDialogState* state);
void ForgetAgentInState(const QORCommand* agent, QORDialogState* state);
/// Removes `agent` from every state that lists it.
void DetachAgentFromStates(const QORCommand* agent);
/// Forgets `state` (its command's graph is going away).
void ForgetState(QORDialogState* state);

} // namespace qor::framework
