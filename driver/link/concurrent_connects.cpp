#include "driver/link/concurrent_connects.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/deadline.h"
#include "platform/socket_resolve.h"

namespace driver::link {
namespace {

using platform::Deadline;

// One target's connect: where to and, once started, its socket.
struct Attempt {
  size_t target = 0;
  int32_t tcpPort = 0;
  uint32_t address = 0;
  std::unique_ptr<TcpClientSocket> socket;
  // Started with the reload, so it had all the time the reload gives a connect.
  bool fromTheStart = false;
};

// A converter serves one client: the targets behind the same address and port take turns.
using Turns = std::deque<Attempt>;

class Connects {
 public:
  Connects(std::map<std::pair<uint32_t, int32_t>, Turns> converters, Deadline deadline, ConnectOutcomes& outcomes)
      : converters_(std::move(converters)), deadline_(deadline), outcomes_(outcomes) {}

  void Run() {
    for (auto& [converter, turns] : converters_)
      if (StartNext(turns, true)) running_.push_back(&turns);
    std::vector<platform::SocketHandle> sockets;
    std::vector<platform::ConnectProgress> progress;
    std::vector<platform::LinkFailure> failures;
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
        if (progress[i] == platform::ConnectProgress::Connected) outcomes_.Connected(a.target, std::move(a.socket));
        else outcomes_.Failed(a.target, failures[i]);
        turns.pop_front();
        if (StartNext(turns, false)) still.push_back(&turns);
      }
      running_ = std::move(still);
    }
    // The deadline has passed: what is still in line was not reached.
    for (auto& [converter, turns] : converters_)
      for (Attempt& a : turns)
        outcomes_.Failed(a.target, a.socket && a.fromTheStart
                                       ? platform::SocketTimedOutFailure()
                                       : platform::LinkFailure{platform::LinkFailureKind::NotTried, kReloadDeadlinePassed});
  }

 private:
  // Starts the first connect of the line that does not finish at once; false when none is
  // left or the deadline has passed (what is left then stays in line).
  bool StartNext(Turns& turns, bool fromTheStart) {
    while (!turns.empty() && !deadline_.Passed()) {
      Attempt& a = turns.front();
      a.socket = std::make_unique<TcpClientSocket>();
      a.fromTheStart = fromTheStart;
      const platform::ConnectStart start = a.socket->StartConnect(a.address, a.tcpPort);
      if (start == platform::ConnectStart::InProgress) return true;
      if (start == platform::ConnectStart::Connected) outcomes_.Connected(a.target, std::move(a.socket));
      else outcomes_.Failed(a.target, a.socket->LastFailure());
      turns.pop_front();
    }
    return false;
  }

  std::map<std::pair<uint32_t, int32_t>, Turns> converters_;
  const Deadline deadline_;
  ConnectOutcomes& outcomes_;
  std::vector<Turns*> running_;
};

}  // namespace

void ConnectTogether(const std::vector<ConnectTarget>& targets, ConnectOutcomes& outcomes) {
  // One deadline for the whole reload: the lookups count against it, as they count against
  // a single connect bound.
  const Deadline deadline = Deadline::After(kConnectWaitMs);
  std::vector<std::string> hosts;
  for (const ConnectTarget& t : targets) hosts.push_back(t.host);
  const auto resolved = platform::ResolveIPv4All(hosts, deadline);
  std::map<std::pair<uint32_t, int32_t>, Turns> converters;
  for (size_t i = 0; i < targets.size(); ++i) {
    // A host without an address stays closed, as its own connect would leave it.
    if (!resolved[i].address) {
      outcomes.Failed(i, {platform::LinkFailureKind::NameNotFound, resolved[i].failure});
      continue;
    }
    Attempt a;
    a.target = i;
    a.tcpPort = targets[i].tcpPort;
    a.address = *resolved[i].address;
    converters[{a.address, a.tcpPort}].push_back(std::move(a));
  }
  Connects(std::move(converters), deadline, outcomes).Run();
}

}  // namespace driver::link
