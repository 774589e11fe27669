#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {
namespace {
std::string SystemText(int err) { return std::strerror(err); }
}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string tmpl = dir + "/." + base + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  // mkstemp creates the name exclusively (O_EXCL), so a planted link is never followed.
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = SystemText(errno);
    return false;
  }
  // Keep the mode of the file being replaced; a new file gets the usual mode under the umask.
  struct stat st{};
  mode_t mode;
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = kNewFileMode & ~mask;
  }
  fchmod(fd, mode);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = SystemText(n < 0 ? errno : ENOSPC);
      close(fd);
      unlink(name.data());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) {
    error = SystemText(errno);
    close(fd);
    unlink(name.data());
    return false;
  }
  close(fd);
  if (rename(name.data(), path.c_str()) != 0) {
    error = SystemText(errno);
    unlink(name.data());
    return false;
  }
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

bool ReadWholeFile(const std::string& path, std::string& bytes, bool& missing) {
  const int err = ReadWholeFileErrno(path, bytes);
  missing = err == ENOENT || err == ENOTDIR;
  return err == 0;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  const int err = ReadWholeFileErrno(path, bytes);
  if (err != 0) error = SystemText(err);
  return err == 0;
}

}  // namespace platform
