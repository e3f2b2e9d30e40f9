// Closes the standard streams at exit and turns a write that failed into a message and a status,
// as the GNU tools do.
#include "StandardStreams.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

namespace zundrel {
namespace {

const char* g_program = "";
int g_failureStatus = EXIT_FAILURE;

/// Closes `stream`; false when something written to it was lost, with errno the reason (0 when
/// the error happened at an earlier write whose reason is gone).
bool CloseStream(FILE* stream) {
  const bool pending = __fpending(stream) != 0;
  const bool failedBefore = ferror(stream) != 0;
  const bool closeFailed = fclose(stream) != 0;
  // A stream closed before the program started gives EBADF: only an error when output was lost.
  if (failedBefore || (closeFailed && (pending || errno != EBADF))) {
    if (!closeFailed) errno = 0;
    return false;
  }
  return true;
}

void CloseStandardStreams() {
  // The C++ streams write through the C streams (they are synchronised with them): what was lost
  // there is lost here, and closing the C stream flushes the rest with its reason kept.
  const bool outputLost = std::cout.bad();
  if (!CloseStream(stdout) || outputLost) {
    const int reason = errno;
    std::string message = std::string(g_program) + ": write error";
    if (reason != 0) message += std::string(": ") + std::strerror(reason);
    message += '\n';
    // Should standard error fail too, nothing can say so: the status still does.
    std::fputs(message.c_str(), stderr);
    _exit(g_failureStatus);
  }
  if (!CloseStream(stderr)) _exit(g_failureStatus);
}

} // namespace

void CheckStandardStreamsAtExit(const char* program, int failureStatus) {
  g_program = program;
  g_failureStatus = failureStatus;
  std::atexit(CloseStandardStreams);
}

} // namespace zundrel
