#pragma once
// A converter on 127.0.0.1 that takes every connection and keeps the bytes each one carried,
// for senders whose links come and go and overlap: serves them all at once in a thread of
// its own.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class ConnectionRecorder {
 public:
  ConnectionRecorder();
  ~ConnectionRecorder();
  ConnectionRecorder(const ConnectionRecorder&) = delete;
  ConnectionRecorder& operator=(const ConnectionRecorder&) = delete;

  uint16_t Port() const { return port_; }
  // Once the senders are done: takes the connections still waiting, reads each to its end
  // (a link still open after `timeoutMs` counts as it stands), and stops. The bytes of each
  // connection, in the order they were accepted.
  std::vector<std::string> Stop(int timeoutMs = 3000);

 private:
  void Serve();

  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<long long> stopBy_{0};  // steady clock, milliseconds
  std::mutex mutex_;                  // guards connections_
  std::vector<std::string> connections_;
  std::thread server_;
};

}  // namespace testing_support
