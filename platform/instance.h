#pragma once
// One running tool per user session: on Linux a lock file named after the instance name in
// the user's runtime directory, locked for as long as the holder lives; on Windows the named
// event of that name in the logon's own namespace. Either goes with the process, so a
// crashed tool never blocks the next start.
#include <cstdint>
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
  intptr_t fd_ = -1;  // the lock file's descriptor, or the event's handle on Windows
};

}  // namespace platform
