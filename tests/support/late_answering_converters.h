#pragma once
// Converters that answer every connect late, by a delay the test chooses: an address
// behind a TUN device in a network namespace of the test's own, where a thread of the test
// answers each connection request itself (loopback answers at once, and a full accept
// queue never answers). Connects must be made from inside the namespace (RunInside).
// Only root can make it; tests skip otherwise.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/net_namespace.h"

namespace testing_support {

class LateAnsweringConverters {
 public:
  // Every connect to Address(), on any port, completes `delay` after its first request came.
  explicit LateAnsweringConverters(std::chrono::milliseconds delay);
  ~LateAnsweringConverters();
  LateAnsweringConverters(const LateAnsweringConverters&) = delete;
  LateAnsweringConverters& operator=(const LateAnsweringConverters&) = delete;

  bool Ok() const { return ok_; }
  static std::string Address() { return "10.201.0.2"; }
  // Runs `job` on a thread of its own inside the namespace and waits for it: the sockets it
  // makes are made there.
  void RunInside(const std::function<void()>& job) const;
  // How many connects were answered so far.
  int Answered() const { return answered_; }

 private:
  void Answer();

  NetNamespace namespace_;
  int tun_ = -1;
  bool ok_ = false;
  const std::chrono::milliseconds delay_;
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0};
  std::thread thread_;
};

}  // namespace testing_support
