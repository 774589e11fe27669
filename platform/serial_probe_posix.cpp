#include "platform/serial_probe.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/serial.h"
#include "platform/serial_termios_posix.h"
#include "platform/descriptor_posix.h"
#include "platform/group_access_posix.h"
#include "platform/system_error.h"

namespace platform {
namespace {

std::string ProcessName(const std::string& pidDir) {
  std::ifstream comm(pidDir + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// Every other process with the device open, among those whose descriptors this user may
// look at (/proc/PID/fd of other users' processes is closed to anyone but root).
std::vector<SerialHolder> Holders(dev_t device) {
  std::vector<SerialHolder> holders;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return holders;
  const long self = static_cast<long>(getpid());
  while (const dirent* p = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(p->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == self) continue;
    const std::string pidDir = std::string("/proc/") + p->d_name;
    DIR* fds = opendir((pidDir + "/fd").c_str());
    if (fds == nullptr) continue;
    bool holds = false;
    while (const dirent* f = readdir(fds)) {
      if (f->d_name[0] == '.') continue;
      struct stat st {};
      if (fstatat(dirfd(fds), f->d_name, &st, 0) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device) {
        holds = true;
        break;
      }
    }
    closedir(fds);
    if (holds) holders.push_back({pid, ProcessName(pidDir)});
  }
  closedir(proc);
  std::sort(holders.begin(), holders.end(), [](const SerialHolder& a, const SerialHolder& b) { return a.pid < b.pid; });
  return holders;
}

}  // namespace

SerialProbe ProbeSerialDevice(const std::string& name) {
  SerialProbe probe;
  probe.path = SerialDevicePath(name);
  // The kind as the driver's open names it (LinkFailureKindOf); whatever else the system
  // answers a serial device's open is one of the others.
  const auto result = [&probe](int code) {
    probe.availability = LinkFailureKindOf(static_cast<unsigned long>(code));
    if (probe.availability != LinkFailureKind::None && probe.availability != LinkFailureKind::NoSuchDevice &&
        probe.availability != LinkFailureKind::NotSerialLine && probe.availability != LinkFailureKind::Busy &&
        probe.availability != LinkFailureKind::PermissionDenied)
      probe.availability = LinkFailureKind::Other;
    if (code != 0) probe.reason = SystemErrorText(code);
    return probe;
  };
  if (probe.path.empty()) return result(ENOENT);

  // The same steps as the driver's open: look the name up once, check it is a terminal,
  // open that very file.
  const Descriptor looked(::open(probe.path.c_str(), O_PATH | O_CLOEXEC));
  if (looked.Get() < 0) return result(errno);
  if (!IsTerminalDevice(looked.Get())) return result(ENOTTY);
  struct stat st {};
  if (fstat(looked.Get(), &st) != 0) return result(errno);
  if (const char* own = OwnTerminalReason(st)) {
    probe.availability = LinkFailureKind::NotSerialLine;
    probe.reason = own;
    return probe;
  }

  const std::string self = "/proc/self/fd/" + std::to_string(looked.Get());
  const Descriptor opened(::open(self.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  int busyCode = 0;
  if (opened.Get() < 0) {
    const int code = errno;
    if (code == EACCES || code == EPERM) {
      probe.group = GroupWithAccess(st, S_IRGRP | S_IWGRP);  // the group that may read and write it
      return result(code);
    }
    // A terminal another process marked exclusive answers EBUSY to everyone but root.
    if (code != EBUSY) return result(code);
    busyCode = code;
  } else if (flock(opened.Get(), LOCK_EX | LOCK_NB) != 0) {
    // The driver's lock, held by another process (root passes the exclusive mark, not the lock).
    if (errno != EWOULDBLOCK) return result(errno);
    busyCode = EBUSY;
  }
  if (busyCode == 0) return result(0);  // the lock goes with the descriptor
  probe.holdersKnowable = true;
  probe.holders = Holders(st.st_rdev);
  return result(busyCode);
}

}  // namespace platform
