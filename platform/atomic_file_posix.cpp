#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/system_error.h"

namespace platform {
namespace {
// Creates a temporary file beside `base` under a name nobody can guess (96 random bits),
// exclusively and without following links. `mode` goes through the kernel, so the user's
// umask applies to it the moment the file exists: the process-wide umask is never changed,
// which would race with other threads creating files.
int CreateTemporaryBeside(const std::string& dir, const std::string& base, mode_t mode, std::string& name) {
  static const char kSymbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[12];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      if (errno == EINTR) continue;
      return -1;
    }
    name = dir + "/." + base + ".";
    for (unsigned char r : random) name += kSymbols[r & 63];
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// After the rename the directory entry must reach the disk too, or a power cut could bring
// back the old name. Failing here changes nothing a reader sees, so it is not reported.
void SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The file a save replaces: the path itself, or the file its symbolic links lead to. A link
// is followed only when it belongs to the saving user or to root: a link that someone else
// planted in a directory they may write must not make this user's save (root's above all)
// rewrite a file of the link's choosing.
bool ResolveSaveTarget(const std::string& path, std::string& target, std::string& error) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st{};
    if (lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        error = current + ": " + SystemErrorText(errno);
        return false;
      }
      target = current;  // a new file
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = current;
      return true;
    }
    if (st.st_uid != geteuid() && st.st_uid != 0) {
      error = "the symbolic link " + current + " belongs to another user; the save does not follow it";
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
  error = path + ": " + SystemErrorText(ELOOP);
  return false;
}

// The replaced file's owner, group and permission bits go to the new file, as far as the
// saving user may set them: root keeps all; another user keeps a group that is one of
// theirs. When the group cannot be kept, the group's bits are dropped, so the new file
// never opens to a group that the old one did not. Set-ID bits are never copied: they have
// no business on a settings file.
void KeepOwnership(int fd, const struct stat& old) {
  bool groupKept = fchown(fd, old.st_uid, old.st_gid) == 0;
  if (!groupKept) groupKept = fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
  mode_t mode = old.st_mode & 0777;
  if (!groupKept) mode &= ~static_cast<mode_t>(0070);
  fchmod(fd, mode);
}

}  // namespace

bool WriteFileAtomically(const std::string& requested, const std::string& bytes, std::string& error) {
  std::string path;
  if (!ResolveSaveTarget(requested, path, error)) return false;
  const std::string dir = DirectoryOf(path);
  const auto slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // A new file gets the usual mode under the umask; a replaced one keeps what it had.
  struct stat st{};
  const bool replacing = stat(path.c_str(), &st) == 0;
  std::string tmp;
  const int fd = CreateTemporaryBeside(dir, base, replacing ? 0600 : kNewFileMode, tmp);
  if (fd < 0) {
    error = SystemErrorText(errno);
    return false;
  }
  if (replacing) KeepOwnership(fd, st);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = SystemErrorText(n < 0 ? errno : ENOSPC);
      close(fd);
      unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) {
    error = SystemErrorText(errno);
    close(fd);
    unlink(tmp.c_str());
    return false;
  }
  close(fd);
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    error = SystemErrorText(errno);
    unlink(tmp.c_str());
    return false;
  }
  SyncDirectory(dir);
  return true;
}

}  // namespace platform
