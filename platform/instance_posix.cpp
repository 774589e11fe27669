#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "platform/runtime_dir.h"

namespace platform {

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::Outcome InstanceLock::Acquire(const std::string& name, std::string& error) {
  if (fd_ >= 0) return Outcome::Acquired;
  std::string dir;
  if (!UserRuntimeDirectory(dir, error)) return Outcome::Failed;
  const std::string path = dir + "/" + name + ".lock";
  // The file stays when the holder ends: removing it would let two starts lock two
  // different files of the same name.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return Outcome::Failed;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) return Outcome::HeldElsewhere;
    error = path + ": " + std::strerror(err);
    return Outcome::Failed;
  }
  fd_ = fd;
  return Outcome::Acquired;
}

namespace {

// The lock files of `name` this process can see: its own user's, then each session's
// directory under /run/user that it may enter; by device and inode, each once.
std::vector<std::pair<dev_t, ino_t>> VisibleLockFiles(const std::string& name) {
  std::vector<std::string> dirs;
  std::string own;
  if (UserRuntimeDirectoryName(own)) dirs.push_back(own);
  std::error_code ec;
  for (const auto& session : std::filesystem::directory_iterator("/run/user", ec))
    dirs.push_back(session.path().string() + "/vorlancd");
  std::vector<std::pair<dev_t, ino_t>> files;
  for (const std::string& dir : dirs) {
    struct stat st {};
    // A directory this process may not enter tells nothing, and nothing is guessed.
    if (lstat((dir + "/" + name + ".lock").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const std::pair<dev_t, ino_t> file{st.st_dev, st.st_ino};
    if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
  }
  return files;
}

// The program a process runs, where the system lets this process read it.
std::string ProgramOf(long pid) {
  std::error_code ec;
  std::string program = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
  // A program replaced since it started (an upgrade) still names its old path.
  constexpr std::string_view kDeleted = " (deleted)";
  if (program.size() > kDeleted.size() && program.ends_with(kDeleted)) program.resize(program.size() - kDeleted.size());
  return ec ? std::string() : program;
}

}  // namespace

std::vector<InstanceHolder> InstanceHolders(const std::string& name) {
  const auto files = VisibleLockFiles(name);
  std::vector<InstanceHolder> holders;
  if (files.empty()) return holders;
  // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->" after the number.
  std::ifstream locks("/proc/locks");
  std::set<long> seen;
  for (std::string line; std::getline(locks, line);) {
    std::istringstream in(line);
    std::string number, kind, mode, access, where;
    long pid = 0;
    if (!(in >> number >> kind >> mode >> access >> pid >> where) || kind != "FLOCK" || access != "WRITE") continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    for (const auto& [device, file] : files) {
      if (gnu_dev_major(device) != major || gnu_dev_minor(device) != minor || file != inode) continue;
      if (!seen.insert(pid).second) continue;
      holders.push_back({pid, ProgramOf(pid)});
    }
  }
  return holders;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  close(fd_);  // closing the only descriptor drops the lock
  fd_ = -1;
}

}  // namespace platform
