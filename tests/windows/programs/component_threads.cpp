// component-threads KIND MODULE THREADS ROUNDS [ARG...]: calls one object of the module, or
// its exports, from THREADS threads at once, as tests/threads does on Linux. KIND is native
// (ARG: the settings files that SettingsFile alternates between), com, or exports (ARG: the
// TCP port on 127.0.0.1 that aso1 gives display 5). One line "sent KEY TEXT" per text that
// answered 0 and "problem WHAT" per any other answer; exit status 0 when there was none.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/threads/threaded_calls.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: component-threads native|com|exports MODULE THREADS ROUNDS [ARG...]\n");
    return 2;
  }
  const std::string kind = argv[1], module = argv[2];
  threads_testing::ThreadedCalls calls;
  calls.threads = std::atoi(argv[3]);
  calls.rounds = std::atoi(argv[4]);
  const std::vector<std::string> more(argv + 5, argv + argc);
  threads_testing::CallsOutcome outcome;
  if (kind == "native" && !more.empty()) {
    outcome = threads_testing::CallNative(module, more, calls);
  } else if (kind == "com") {
    outcome = threads_testing::CallCom(module, calls);
  } else if (kind == "exports" && more.size() == 1) {
    outcome = threads_testing::CallExports(module, std::atoi(more[0].c_str()), calls);
  } else {
    std::fprintf(stderr, "component-threads: unknown kind %s or wrong arguments\n", kind.c_str());
    return 2;
  }
  for (const std::string& line : outcome.sent) std::printf("sent %s\n", line.c_str());
  for (const std::string& line : outcome.problems) std::printf("problem %s\n", line.c_str());
  std::fflush(stdout);
  return outcome.problems.empty() ? 0 : 1;
}
