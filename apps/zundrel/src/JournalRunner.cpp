// Replays one journal headlessly.
#include "JournalRunner.h"

namespace zundrel {

// Hands this runner to the executor as its front; `_view`, declared before `_executor`, is already
// built by then.
JournalRunner::JournalRunner(std::filesystem::path file, Transcript& transcript, const qor::SessionSettings& settings,
                             WritePolicy writes)
    : _executor(std::move(file), *this, settings, writes) {
  _executor.SetTranscript(&transcript);
}

} // namespace zundrel
