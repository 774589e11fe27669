#pragma once
// One running tool per user session: on Linux a lock file named after the instance name in
// the user's runtime directory, locked for as long as the holder lives; on Windows the named
// event of that name in the logon's own namespace. Either goes with the process, so a
// crashed tool never blocks the next start.
#include <cstdint>
#include <string>
#include <vector>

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

// A process that holds the lock of a name, as far as this process may know it.
struct InstanceHolder {
  std::int64_t processId = 0;  // 0: not known
  std::string program;         // the holder's executable file; empty when not known
};

// The holders of `name` that this process can see; nothing is created or locked. On Linux
// the lock files in this user's runtime directory and in every other user's session
// directory (/run/user/UID/vorlancd) that this process may look into (root may, nobody else),
// with the holder's process and program from the kernel's table of locks; on Windows the
// event of this logon, whose holder is not known.
std::vector<InstanceHolder> InstanceHolders(const std::string& name);

}  // namespace platform
