#include "driver/concurrent_connects.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/deadline.h"
#include "platform/socket_resolve.h"

namespace driver {
namespace {

using platform::Deadline;

// One display's connect: where to, how much of its bound the lookup used, and, once
// started, its socket and deadline.
struct Attempt {
  Display* display = nullptr;
  uint32_t address = 0;
  Deadline::Clock::duration lookup{};
  std::unique_ptr<TcpClientSocket> socket;
  std::optional<Deadline> deadline;
};

// A converter serves one client: the displays behind the same address and port take turns.
using Turns = std::deque<Attempt>;

class Connects {
 public:
  explicit Connects(std::map<std::pair<uint32_t, int32_t>, Turns> converters) : converters_(std::move(converters)) {}

  void Run() {
    for (auto& [converter, turns] : converters_)
      if (StartNext(turns)) running_.push_back(&turns);
    std::vector<platform::SocketHandle> sockets;
    std::vector<platform::ConnectProgress> progress;
    std::vector<std::string> failures;
    while (!running_.empty()) {
      sockets.clear();
      int wait = INT32_MAX;
      for (Turns* turns : running_) {
        sockets.push_back(turns->front().socket->Handle());
        wait = std::min(wait, turns->front().deadline->MillisecondsLeft());
      }
      platform::SocketWaitConnects(sockets, wait, progress, &failures);
      // Settle what finished or ran out of time; the next in line of each starts.
      std::vector<Turns*> still;
      for (size_t i = 0; i < running_.size(); ++i) {
        Turns& turns = *running_[i];
        Attempt& a = turns.front();
        if (progress[i] == platform::ConnectProgress::InProgress && !a.deadline->Passed()) {
          still.push_back(&turns);
          continue;
        }
        if (progress[i] == platform::ConnectProgress::Connected) a.display->TakeConnection(std::move(a.socket));
        else if (progress[i] == platform::ConnectProgress::Failed) a.display->ConnectionFailed(failures[i]);
        else a.display->ConnectionFailed(platform::SocketTimedOutText());
        turns.pop_front();
        if (StartNext(turns)) still.push_back(&turns);
      }
      running_ = std::move(still);
    }
  }

 private:
  // Starts the first connect of the line that does not finish at once; false when none is left.
  bool StartNext(Turns& turns) {
    while (!turns.empty()) {
      Attempt& a = turns.front();
      a.socket = std::make_unique<TcpClientSocket>();
      a.deadline = Deadline(Deadline::Clock::now() + std::chrono::milliseconds(kConnectWaitMs) - a.lookup);
      const platform::ConnectStart start = a.socket->StartConnect(a.address, a.display->TcpPort());
      if (start == platform::ConnectStart::InProgress) return true;
      if (start == platform::ConnectStart::Connected) a.display->TakeConnection(std::move(a.socket));
      else a.display->ConnectionFailed(a.socket->LastError());
      turns.pop_front();
    }
    return false;
  }

  std::map<std::pair<uint32_t, int32_t>, Turns> converters_;
  std::vector<Turns*> running_;
};

}  // namespace

void ConnectTogether(const std::vector<Display*>& displays) {
  std::vector<std::string> hosts;
  for (const Display* d : displays) hosts.push_back(d->ConnectionName());
  // Every name is looked up at once; a lookup counts against its display's connect bound.
  const auto resolved = platform::ResolveIPv4All(hosts, Deadline::After(kConnectWaitMs));
  std::map<std::pair<uint32_t, int32_t>, Turns> converters;
  for (size_t i = 0; i < displays.size(); ++i) {
    // A host without an address stays closed, as its own connect would leave it.
    if (!resolved[i].address) {
      displays[i]->ConnectionFailed(resolved[i].failure);
      continue;
    }
    Attempt a;
    a.display = displays[i];
    a.address = *resolved[i].address;
    a.lookup = resolved[i].took;
    converters[{a.address, displays[i]->TcpPort()}].push_back(std::move(a));
  }
  Connects(std::move(converters)).Run();
}

}  // namespace driver
