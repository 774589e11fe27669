#include "platform/runtime_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr char kNoPlace[] = "no private directory for the lock and the message socket: XDG_RUNTIME_DIR is not set, and ";

// The user's home: $HOME, else the user database's entry; empty when neither names an
// absolute path (a relative one would depend on the working directory).
std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// A home where nobody but this user (and root) can create a name: a directory of the user
// or of root that no group and no other user may write.
bool PrivateHome(const std::string& home, std::string& error) {
  if (home.empty()) {
    error = std::string(kNoPlace) + "this user has no home directory";
    return false;
  }
  struct stat st {};
  if (stat(home.c_str(), &st) != 0) {
    error = std::string(kNoPlace) + "the home directory " + home + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = std::string(kNoPlace) + "the home directory " + home + " is not a directory";
    return false;
  }
  if (st.st_uid != geteuid() && st.st_uid != 0) {
    error = std::string(kNoPlace) + "the home directory " + home + " belongs to another user";
    return false;
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    error = std::string(kNoPlace) + "the home directory " + home + " may be written by other users";
    return false;
  }
  return true;
}

// $XDG_RUNTIME_DIR/vorlancd, which the session made for this user alone; without it, a
// directory in the home. Never a name in a directory everyone may write (/tmp), which
// another user could take first. `context` goes before what is wrong with the directory.
bool BaseDirectory(std::string& path, std::string& context, std::string& error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative value would depend on the working directory; such a value is not usable.
  if (runtime != nullptr && runtime[0] == '/') {
    path = std::string(runtime) + "/vorlancd";
    context.clear();
    return true;
  }
  const std::string home = HomeDirectory();
  if (!PrivateHome(home, error)) return false;
  path = home + (home.back() == '/' ? "" : "/") + ".vorlancd";
  context = kNoPlace;
  return true;
}

}  // namespace

bool UserRuntimeDirectoryName(std::string& path) {
  std::string context, error;
  return BaseDirectory(path, context, error);
}

bool UserRuntimeDirectory(std::string& path, std::string& error) {
  std::string context;
  if (!BaseDirectory(path, context, error)) return false;
  const auto fail = [&](const std::string& why) {
    error = context + path + ": " + why;
    return false;
  };
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::strerror(errno));
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return fail("not a directory");
  if (st.st_uid != geteuid()) return fail("owned by another user");
  // Our own directory that others could enter: close it before anything goes in.
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return fail(std::strerror(errno));
  return true;
}

}  // namespace platform
