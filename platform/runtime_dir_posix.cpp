#include "platform/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {
std::string BaseDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative value would depend on the working directory; such a value is not usable.
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/vorlancd";
  return "/tmp/vorlancd-" + std::to_string(geteuid());
}
}  // namespace

bool UserRuntimeDirectory(std::string& path, std::string& error) {
  path = BaseDirectory();
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = path + ": not a directory";
    return false;
  }
  if (st.st_uid != geteuid()) {
    error = path + ": owned by another user";
    return false;
  }
  // Our own directory that others could enter: close it before anything goes in.
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace platform
