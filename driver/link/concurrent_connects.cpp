#include "driver/link/concurrent_connects.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/deadline.h"
#include "platform/socket_resolve.h"

namespace driver {
namespace {

using platform::Deadline;

// One display's connect: where to and, once started, its socket.
struct Attempt {
  Display* display = nullptr;
  uint32_t address = 0;
  std::unique_ptr<TcpClientSocket> socket;
  // Started with the reload, so it had all the time the reload gives a connect.
  bool fromTheStart = false;
};

// A converter serves one client: the displays behind the same address and port take turns.
using Turns = std::deque<Attempt>;

class Connects {
 public:
  Connects(std::map<std::pair<uint32_t, int32_t>, Turns> converters, Deadline deadline)
      : converters_(std::move(converters)), deadline_(deadline) {}

  void Run() {
    for (auto& [converter, turns] : converters_)
      if (StartNext(turns, true)) running_.push_back(&turns);
    std::vector<platform::SocketHandle> sockets;
    std::vector<platform::ConnectProgress> progress;
    std::vector<std::string> failures;
    while (!running_.empty() && !deadline_.Passed()) {
      sockets.clear();
      for (Turns* turns : running_) sockets.push_back(turns->front().socket->Handle());
      platform::SocketWaitConnects(sockets, deadline_.MillisecondsLeft(), progress, &failures);
      // Settle what finished; the next in line of each starts while there is time.
      std::vector<Turns*> still;
      for (size_t i = 0; i < running_.size(); ++i) {
        Turns& turns = *running_[i];
        Attempt& a = turns.front();
        if (progress[i] == platform::ConnectProgress::InProgress) {
          still.push_back(&turns);
          continue;
        }
        if (progress[i] == platform::ConnectProgress::Connected) a.display->TakeConnection(std::move(a.socket));
        else a.display->ConnectionFailed(failures[i]);
        turns.pop_front();
        if (StartNext(turns, false)) still.push_back(&turns);
      }
      running_ = std::move(still);
    }
    // The deadline has passed: what is still in line was not reached.
    for (auto& [converter, turns] : converters_)
      for (Attempt& a : turns)
        a.display->ConnectionFailed(a.socket && a.fromTheStart ? platform::SocketTimedOutText()
                                                               : std::string(kReloadDeadlinePassed));
  }

 private:
  // Starts the first connect of the line that does not finish at once; false when none is
  // left or the deadline has passed (what is left then stays in line).
  bool StartNext(Turns& turns, bool fromTheStart) {
    while (!turns.empty() && !deadline_.Passed()) {
      Attempt& a = turns.front();
      a.socket = std::make_unique<TcpClientSocket>();
      a.fromTheStart = fromTheStart;
      const platform::ConnectStart start = a.socket->StartConnect(a.address, a.display->TcpPort());
      if (start == platform::ConnectStart::InProgress) return true;
      if (start == platform::ConnectStart::Connected) a.display->TakeConnection(std::move(a.socket));
      else a.display->ConnectionFailed(a.socket->LastError());
      turns.pop_front();
    }
    return false;
  }

  std::map<std::pair<uint32_t, int32_t>, Turns> converters_;
  const Deadline deadline_;
  std::vector<Turns*> running_;
};

}  // namespace

void ConnectTogether(const std::vector<Display*>& displays) {
  // One deadline for the whole reload: the lookups count against it, as they count against
  // a single display's connect bound.
  const Deadline deadline = Deadline::After(kConnectWaitMs);
  std::vector<std::string> hosts;
  for (const Display* d : displays) hosts.push_back(d->ConnectionName());
  const auto resolved = platform::ResolveIPv4All(hosts, deadline);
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
    converters[{a.address, displays[i]->TcpPort()}].push_back(std::move(a));
  }
  Connects(std::move(converters), deadline).Run();
}

}  // namespace driver
