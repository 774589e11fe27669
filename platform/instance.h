#pragma once
// One running tool per user session: a lock file named after the instance name in the
// user's runtime directory, locked for as long as the holder lives. The lock goes with
// the process, so a crashed tool never blocks the next start.
#include <string>

namespace platform {

class InstanceLock {
 public:
  enum class Outcome { Acquired, HeldElsewhere, Failed };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // HeldElsewhere when another holder (another process, or another lock object) has it;
  // Failed, with the reason, when the directory or the file cannot be used.
  Outcome Acquire(const std::string& name, std::string& error);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
