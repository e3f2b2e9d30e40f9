// A program's standard output and error, checked when it ends, so that output lost to a full disk
// or a closed pipe never passes for success.
#pragma once

namespace zundrel {

/// From now on, when the program exits (returning from main or calling exit), everything written
/// to standard output must have reached it and the stream must close; otherwise "PROGRAM: write
/// error: REASON" goes to standard error and the program ends with `failureStatus` instead of the
/// status it chose. Standard error is checked too (a failure there changes the status, silently).
/// A standard output closed before the program started is no error when nothing was written to it.
/// Call once, first thing in main; `program` must outlive the process (a literal).
void CheckStandardStreamsAtExit(const char* program, int failureStatus);

} // namespace zundrel
