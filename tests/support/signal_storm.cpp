#include "tests/support/signal_storm.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

namespace testing_support {
namespace {
volatile sig_atomic_t ticks = 0;
volatile sig_atomic_t limit = 0;
struct sigaction previous {};

void Tick(int) {
  if (++ticks >= limit) alarm(0);  // alarm(0) disarms the interval timer; it is async-signal-safe
}
}  // namespace

SignalStorm::SignalStorm(int everyMs, int count) {
  ticks = 0;
  limit = count;
  struct sigaction action {};
  action.sa_handler = Tick;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: interrupted calls return EINTR
  sigaction(SIGALRM, &action, &previous);
  const timeval every{everyMs / 1000, (everyMs % 1000) * 1000};
  const itimerval timer{every, every};
  setitimer(ITIMER_REAL, &timer, nullptr);
}

SignalStorm::~SignalStorm() {
  const itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
}

int SignalStorm::Ticks() const { return ticks; }

}  // namespace testing_support
