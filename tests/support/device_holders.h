#pragma once
// The processes that have a device open, from /proc: how a test sees that a program holds a
// port even where a second open would not fail (Wine does not keep a Windows program's serial
// port from other programs; it keeps the device open in the program or in its wineserver).
// Header-only so that it needs no change to the support library's build.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

// The process numbers, among those this user may look into; empty when `device` is no device.
inline std::vector<long> DeviceHolders(const std::string& device) {
  struct stat target {};
  if (stat(device.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) return {};
  std::vector<long> holders;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return holders;
  while (const dirent* p = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(p->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    DIR* fds = opendir(("/proc/" + std::string(p->d_name) + "/fd").c_str());
    if (fds == nullptr) continue;
    while (const dirent* f = readdir(fds)) {
      struct stat st {};
      if (f->d_name[0] != '.' && fstatat(dirfd(fds), f->d_name, &st, 0) == 0 && S_ISCHR(st.st_mode) &&
          st.st_rdev == target.st_rdev) {
        holders.push_back(pid);
        break;
      }
    }
    closedir(fds);
  }
  closedir(proc);
  return holders;
}

}  // namespace testing_support
