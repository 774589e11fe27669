#pragma once
// Kills a process that is busy saving, at random moments, again and again: the check of
// crash-safe saves. Each round forks a child that runs `work` until it is killed with
// SIGKILL after a random delay, then calls `check` in the parent with the round number.
#include <chrono>
#include <functional>

namespace testing_support {

struct KillLoopOptions {
  int rounds = 1000;
  std::chrono::microseconds maxDelay{8000};  // each kill comes uniformly within this
  unsigned seed = 1;                         // the same seed gives the same kill moments
};

// Returns the number of rounds whose child was still running when it was killed (a child
// that ended on its own, or failed to start, fails the current test).
int RunKillLoop(const KillLoopOptions& options, const std::function<void()>& work,
                const std::function<void(int round)>& check);

}  // namespace testing_support
