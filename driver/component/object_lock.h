#pragma once
// The lock of one component object. The host may call one object from several threads at
// once: a call that touches the object's state holds it, and none holds it while it calls
// the host.
#include <mutex>

namespace driver::component {

class ObjectLock {
 public:
  [[nodiscard]] std::unique_lock<std::mutex> Hold() const { return std::unique_lock(mutex_); }

 private:
  mutable std::mutex mutex_;
};

}  // namespace driver::component
