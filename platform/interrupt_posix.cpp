#include "platform/interrupt.h"

#include <signal.h>

#include <cstddef>

namespace platform::interrupt {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];
volatile sig_atomic_t requested = 0;
bool catching = false;

void OnRequest(int) { requested = 1; }

}  // namespace

void Catch() {
  requested = 0;
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    sigaction(kSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action{};
    action.sa_handler = OnRequest;
    sigemptyset(&action.sa_mask);
    // Waits and reads go on; the job sees the flag at its next look.
    action.sa_flags = SA_RESTART;
    sigaction(kSignals[i], &action, nullptr);
  }
  catching = true;
}

bool Requested() { return requested != 0; }

void Release() {
  if (!catching) return;
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) sigaction(kSignals[i], &previous[i], nullptr);
  catching = false;
}

}  // namespace platform::interrupt
