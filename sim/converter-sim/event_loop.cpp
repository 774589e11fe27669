#include "sim/converter-sim/event_loop.h"

#include <algorithm>
#include <cerrno>

namespace converter_sim {

void EventLoop::Watch(int fd, short events, Handler handler) { watched_[fd] = Watched{events, std::move(handler)}; }

void EventLoop::Unwatch(int fd) { watched_.erase(fd); }

void EventLoop::AddTimer(Deadline deadline, Due due) { timers_.push_back(Timer{std::move(deadline), std::move(due)}); }

int EventLoop::WaitMs(int maxWaitMs) const {
  int wait = maxWaitMs;
  const auto now = LoopClock::now();
  for (const Timer& t : timers_) {
    const auto when = t.deadline();
    if (!when) continue;
    const long long left = std::chrono::ceil<std::chrono::milliseconds>(*when - now).count();
    const int ms = static_cast<int>(std::clamp<long long>(left, 0, 60000));
    wait = wait < 0 ? ms : std::min(wait, ms);
  }
  return wait;
}

bool EventLoop::RunOnce(int maxWaitMs) {
  std::vector<pollfd> set;
  set.reserve(watched_.size());
  for (const auto& [fd, w] : watched_) set.push_back(pollfd{fd, w.events, 0});
  const int r = poll(set.data(), set.size(), WaitMs(maxWaitMs));
  if (r < 0 && errno != EINTR) return false;
  for (const pollfd& p : set) {
    if (p.revents == 0) continue;
    // A handler before may have dropped or replaced this descriptor.
    auto it = watched_.find(p.fd);
    if (it == watched_.end()) continue;
    Handler handler = it->second.handler;  // the handler may unwatch itself
    handler(p.revents);
  }
  const auto now = LoopClock::now();
  for (size_t i = 0; i < timers_.size(); ++i) {
    const auto when = timers_[i].deadline();
    if (!when || *when > now) continue;
    Due due = timers_[i].due;  // a timer may add another one
    due(now);
  }
  return true;
}

void EventLoop::Run() {
  while (!stopped_) {
    if (!RunOnce(-1)) break;
  }
}

}  // namespace converter_sim
