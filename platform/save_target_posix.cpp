#include "platform/save_target_posix.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/system_error.h"

namespace platform {

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

bool ResolveSaveTarget(const std::string& path, std::string& target, std::string& error) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st{};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = current;
      return true;
    }
    if (st.st_uid != geteuid() && st.st_uid != 0) {
      error = "the symbolic link " + current + " belongs to another user and is not followed";
      return false;
    }
    std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(current.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<size_t>(n) >= link.size()) {
      error = current + ": " + SystemErrorText(n < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    const std::string next(link.data(), static_cast<size_t>(n));
    current = !next.empty() && next.front() == '/' ? next : DirectoryOf(current) + "/" + next;
  }
  // The caller names the path.
  error = SystemErrorText(ELOOP);
  return false;
}

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity identity;
  identity.exists = true;
  identity.device = static_cast<std::uint64_t>(st.st_dev);
  identity.file = static_cast<std::uint64_t>(st.st_ino);
  identity.owner = st.st_uid;
  identity.group = st.st_gid;
  identity.mode = st.st_mode & 07777;
  return identity;
}

}  // namespace platform
