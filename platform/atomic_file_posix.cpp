#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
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

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // Keep the mode of the file being replaced; a new file gets the usual mode under the umask.
  struct stat st{};
  const bool replacing = stat(path.c_str(), &st) == 0;
  std::string tmp;
  const int fd = CreateTemporaryBeside(dir, base, replacing ? 0600 : kNewFileMode, tmp);
  if (fd < 0) {
    error = SystemErrorText(errno);
    return false;
  }
  // The permission bits only: a set-user-ID bit has no business on a settings file.
  if (replacing) fchmod(fd, st.st_mode & 0777);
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

namespace {
// Reads the whole file; 0 or the errno of the failure.
int ReadWholeFileErrno(const std::string& path, std::string& bytes) {
  bytes.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      close(fd);
      return err;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return 0;
}
}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, bool& missing, std::string& error) {
  const int err = ReadWholeFileErrno(path, bytes);
  missing = err == ENOENT || err == ENOTDIR;
  if (err != 0) error = SystemErrorText(err);
  return err == 0;
}

}  // namespace platform
