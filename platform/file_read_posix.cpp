#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_read.h"
#include "platform/descriptor_posix.h"
#include "platform/system_error.h"

namespace platform {
namespace {

FileReadStatus SystemFailure(int err, std::string& reason) {
  reason = SystemErrorText(err);
  return err == ENOENT || err == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Failed;
}

}  // namespace

FileReadStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                               std::string& reason) {
  bytes.clear();
  reason.clear();
  // A handle that only names the file: nothing is opened yet, so a device or a FIFO at
  // that name sees no open at all.
  const Descriptor named(open(path.c_str(), O_PATH | O_CLOEXEC));
  if (named.Get() < 0) return SystemFailure(errno, reason);
  struct stat st{};
  if (fstat(named.Get(), &st) != 0) return SystemFailure(errno, reason);
  if (!S_ISREG(st.st_mode)) {
    reason = NotRegularFileText();
    return FileReadStatus::NotRegular;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    reason = FileTooLargeText(maxBytes);
    return FileReadStatus::TooLarge;
  }
  // Open it for reading by name once more, still without blocking, and make sure it is the
  // same file: the name may have been replaced by something else in between.
  const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) return SystemFailure(errno, reason);
  struct stat opened{};
  if (fstat(file.Get(), &opened) != 0) return SystemFailure(errno, reason);
  if (!S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
    reason = NotRegularFileText();
    return FileReadStatus::NotRegular;
  }
  bytes.reserve(static_cast<std::size_t>(opened.st_size) < maxBytes ? static_cast<std::size_t>(opened.st_size)
                                                                     : maxBytes);
  char buffer[65536];
  for (;;) {
    // One byte more than the limit allows tells a file that grew past it.
    const std::size_t left = maxBytes - bytes.size();
    const ssize_t n = read(file.Get(), buffer, left < sizeof buffer ? left + 1 : sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      bytes.clear();
      return SystemFailure(err, reason);
    }
    if (n == 0) return FileReadStatus::Read;
    if (static_cast<std::size_t>(n) > maxBytes - bytes.size()) {
      bytes.clear();
      bytes.shrink_to_fit();
      reason = FileTooLargeText(maxBytes);
      return FileReadStatus::TooLarge;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace platform
