#include "tests/support/kill_loop.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <thread>

#include <gtest/gtest.h>

namespace testing_support {

int RunKillLoop(const KillLoopOptions& options, const std::function<void()>& work,
                const std::function<void(int round)>& check) {
  std::mt19937 random(options.seed);
  std::uniform_int_distribution<long> delay(0, options.maxDelay.count());
  int killed = 0;
  for (int round = 0; round < options.rounds; ++round) {
    const pid_t child = fork();
    if (child < 0) {
      ADD_FAILURE() << "fork failed";
      return killed;
    }
    if (child == 0) {
      work();
      _exit(3);  // work returned: it must run until it is killed
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++killed;
    } else {
      ADD_FAILURE() << "round " << round << ": the saving process ended by itself, status " << status;
      return killed;
    }
    check(round);
    if (::testing::Test::HasFatalFailure()) return killed;
  }
  return killed;
}

}  // namespace testing_support
