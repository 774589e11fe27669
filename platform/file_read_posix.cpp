#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_read.h"
#include "platform/descriptor_posix.h"
#include "platform/save_target_posix.h"
#include "platform/system_error.h"

namespace platform {
namespace {

FileReadStatus SystemFailure(int err, std::string& reason) {
  reason = SystemErrorText(err);
  return err == ENOENT || err == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Failed;
}

// Reads the file `path` names into `bytes`, and what it is into `opened`. With O_NOFOLLOW in
// `nameFlags` a symbolic link at the name is not followed: `isLink` tells it instead.
FileReadStatus ReadNamed(const std::string& path, int nameFlags, std::size_t maxBytes, std::string& bytes,
                         std::string& reason, struct stat& opened, bool& isLink) {
  bytes.clear();
  reason.clear();
  isLink = false;
  // A handle that only names the file: nothing is opened yet, so a device or a FIFO at
  // that name sees no open at all.
  const Descriptor named(open(path.c_str(), O_PATH | O_CLOEXEC | nameFlags));
  if (named.Get() < 0) return SystemFailure(errno, reason);
  struct stat st{};
  if (fstat(named.Get(), &st) != 0) return SystemFailure(errno, reason);
  if (S_ISLNK(st.st_mode)) {
    isLink = true;
    reason = SystemErrorText(ELOOP);
    return FileReadStatus::Failed;
  }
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
  const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | nameFlags));
  if (file.Get() < 0) {
    isLink = errno == ELOOP && (nameFlags & O_NOFOLLOW) != 0;
    return SystemFailure(errno, reason);
  }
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

}  // namespace

FileReadStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                               std::string& reason) {
  struct stat opened{};
  bool isLink = false;
  return ReadNamed(path, 0, maxBytes, bytes, reason, opened, isLink);
}

FileReadStatus ReadFileForSave(const std::string& path, std::size_t maxBytes, std::string& bytes,
                               FileIdentity& identity, std::string& reason) {
  identity = FileIdentity{};
  // The links are followed by hand, under the save's rule; the file they lead to is opened
  // without following one more. A link put there in between sends the lookup round again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string target;
    if (!ResolveSaveTarget(path, target, reason)) {
      bytes.clear();
      return FileReadStatus::Failed;
    }
    struct stat opened{};
    bool isLink = false;
    const FileReadStatus status = ReadNamed(target, O_NOFOLLOW, maxBytes, bytes, reason, opened, isLink);
    if (isLink) continue;
    if (status == FileReadStatus::Read) identity = IdentityOf(opened);
    return status;
  }
  bytes.clear();
  reason = SystemErrorText(ELOOP);
  return FileReadStatus::Failed;
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace platform
