#pragma once
// A program whose output goes into a pipe carries on with its job when the reader goes
// away (`displayctl firmware upload ... | head`): what it writes there afterwards is lost,
// and the write fails instead of ending the program. POSIX ends such a writer with SIGPIPE
// unless the signal is ignored; Windows has no such signal and only fails the write.
namespace platform {

// From now on a write into a pipe nobody reads fails and the program goes on; programs
// it starts inherit that.
void IgnoreClosedPipes();

}  // namespace platform
