#pragma once
// The converter's one thread: a poll loop over the descriptors its sides watch (the TCP
// listener and client, the serial device, later the discovery socket) and the deadlines
// they keep (the in-process display's replies, a held Telnet prefix).
#include <poll.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace converter_sim {

using LoopClock = std::chrono::steady_clock;

class EventLoop {
 public:
  using Handler = std::function<void(short revents)>;
  using Deadline = std::function<std::optional<LoopClock::time_point>()>;
  using Due = std::function<void(LoopClock::time_point now)>;

  // Calls `handler` when poll reports `events` (or an error) on `fd`; replaces an earlier
  // watch of the same descriptor. Safe to call from inside a handler.
  void Watch(int fd, short events, Handler handler);
  void Unwatch(int fd);
  // `due` runs once the time `deadline` answers has come; both are asked every round.
  void AddTimer(Deadline deadline, Due due);

  // One round: waits at most `maxWaitMs` (-1: until something happens), then dispatches.
  // False when poll itself failed.
  bool RunOnce(int maxWaitMs);
  // Rounds until Stop.
  void Run();
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }

 private:
  struct Watched {
    short events;
    Handler handler;
  };
  struct Timer {
    Deadline deadline;
    Due due;
  };
  int WaitMs(int maxWaitMs) const;

  std::map<int, Watched> watched_;
  std::vector<Timer> timers_;
  bool stopped_ = false;
};

}  // namespace converter_sim
