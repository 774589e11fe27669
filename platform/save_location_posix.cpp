#include "platform/save_location.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/group_access_posix.h"

namespace platform {
namespace {

std::string DirectoryPart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// The file a save of `path` replaces, as the save finds it (atomic_file.h): its symbolic
// links followed as long as they belong to this user or to root.
std::string SaveTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (st.st_uid != geteuid() && st.st_uid != 0) break;
    char link[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
    if (n < 0) break;
    const std::string next(link, static_cast<size_t>(n));
    path = !next.empty() && next.front() == '/' ? next : DirectoryPart(path) + "/" + next;
  }
  return path;
}

}  // namespace

SaveLocation InspectSaveLocation(const std::string& path) {
  SaveLocation location;
  const std::string target = SaveTarget(path);
  // The directory without its links, "." or "..": the one a person finds the file in.
  char resolved[PATH_MAX];
  const std::string dir = realpath(DirectoryPart(target).c_str(), resolved) != nullptr ? resolved : "";
  const auto slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  location.file = dir.empty() ? target : (dir == "/" ? "" : dir) + "/" + name;
  // With the effective IDs, as the save itself runs.
  if (!dir.empty() && faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && errno == EACCES) {
    location.notPermitted = true;
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) location.group = GroupWithAccess(st, S_IWGRP | S_IXGRP);
  }
  return location;
}

}  // namespace platform
