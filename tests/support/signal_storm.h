#pragma once
// An interval timer in the test's own process, as a host with one would have: SIGALRM every
// `everyMs`, `ticks` times, with a handler that lets system calls fail with EINTR instead of
// restarting them. A wait that starts its whole timeout again after each signal lasts at
// least as long as the storm.
namespace testing_support {

class SignalStorm {
 public:
  SignalStorm(int everyMs, int ticks);
  ~SignalStorm();
  SignalStorm(const SignalStorm&) = delete;
  SignalStorm& operator=(const SignalStorm&) = delete;

  // Signals that arrived so far.
  int Ticks() const;
};

}  // namespace testing_support
