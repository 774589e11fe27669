#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/save_target_posix.h"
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

// The replaced file's owner, group and permission bits go to the new file, as far as the
// saving user may set them: root keeps all; another user keeps a group that is one of
// theirs. When the group cannot be kept, the group's bits are dropped, so the new file
// never opens to a group that the old one did not. Set-ID bits are never copied: they have
// no business on a settings file.
void KeepOwnership(int fd, const FileIdentity& old) {
  bool groupKept = fchown(fd, old.owner, old.group) == 0;
  if (!groupKept) groupKept = fchown(fd, static_cast<uid_t>(-1), old.group) == 0;
  mode_t mode = old.mode & 0777;
  if (!groupKept) mode &= ~static_cast<mode_t>(0070);
  fchmod(fd, mode);
}

// What lies at `target` now, not following a link (ResolveSaveTarget followed those).
bool IdentityAt(const std::string& target, FileIdentity& identity, std::string& error) {
  struct stat st{};
  if (lstat(target.c_str(), &st) == 0) {
    identity = IdentityOf(st);
    return true;
  }
  if (errno == ENOENT || errno == ENOTDIR) {
    identity = FileIdentity{};
    return true;
  }
  error = target + ": " + SystemErrorText(errno);
  return false;
}

// The caller names the path; a file that links lead to is named here.
std::string NoLongerReadText(const std::string& path, const std::string& target) {
  return (target == path ? std::string() : target + " is ") + NoLongerTheFileReadText();
}

// Writes `bytes` into a new file beside `target` (the file `path` leads to) that has the
// owner, group and mode of `keep` (a new file's mode when nothing was there), and renames it
// over `target`; with `expected`, only while `target` is still that file. `written` tells
// the new file.
bool ReplaceWith(const std::string& path, const std::string& target, const FileIdentity& keep,
                 const FileIdentity* expected, const std::string& bytes, FileIdentity& written, std::string& error) {
  const std::string dir = DirectoryOf(target);
  const auto slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // A new file gets the usual mode under the umask; a replaced one keeps what it had.
  std::string tmp;
  const int fd = CreateTemporaryBeside(dir, base, keep.exists ? 0600 : kNewFileMode, tmp);
  if (fd < 0) {
    error = SystemErrorText(errno);
    return false;
  }
  const auto fail = [&](const std::string& why) {
    error = why;
    close(fd);
    unlink(tmp.c_str());
    return false;
  };
  if (keep.exists) KeepOwnership(fd, keep);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(SystemErrorText(n < 0 ? errno : ENOSPC));
    done += static_cast<size_t>(n);
  }
  struct stat st{};
  if (fsync(fd) != 0 || fstat(fd, &st) != 0) return fail(SystemErrorText(errno));
  if (expected) {
    detail::SaveStepReached(SaveStep::Written, target);
    FileIdentity now;
    if (!IdentityAt(target, now, error)) return fail(error);
    if (!now.SameFileAs(*expected)) return fail(NoLongerReadText(path, target));
  }
  close(fd);
  if (rename(tmp.c_str(), target.c_str()) != 0) {
    error = SystemErrorText(errno);
    unlink(tmp.c_str());
    return false;
  }
  SyncDirectory(dir);
  written = IdentityOf(st);
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  std::string target;
  FileIdentity now, written;
  return ResolveSaveTarget(path, target, error) && IdentityAt(target, now, error) &&
         ReplaceWith(path, target, now, nullptr, bytes, written, error);
}

bool SaveOverFileRead(const std::string& path, const FileIdentity& read, const std::string& bytes,
                      FileIdentity& saved, std::string& error) {
  detail::SaveStepReached(SaveStep::Begun, path);
  std::string target;
  FileIdentity now;
  if (!ResolveSaveTarget(path, target, error) || !IdentityAt(target, now, error)) return false;
  if (!now.SameFileAs(read)) {
    error = NoLongerReadText(path, target);
    return false;
  }
  // Owner, group and mode are those of the file read: whatever has since been put at the
  // name is never where they come from.
  return ReplaceWith(path, target, read, &read, bytes, saved, error);
}

}  // namespace platform
