#include <windows.h>

#include "platform/file_read.h"
#include "platform/system_error.h"
#include "platform/unicode_text.h"

namespace platform {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return h_; }

 private:
  HANDLE h_;
};

FileReadStatus SystemFailure(DWORD err, std::string& reason) {
  reason = SystemErrorText(err);
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? FileReadStatus::Missing : FileReadStatus::Failed;
}

// Reads the file into `bytes`, and which file it was into `identity` when asked for.
FileReadStatus ReadOpened(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& reason,
                          FileIdentity* identity) {
  bytes.clear();
  reason.clear();
  const std::u16string wide16 = unicode::Utf8ToUtf16(path);
  const wchar_t* name = reinterpret_cast<const wchar_t*>(wide16.c_str());
  // A named pipe answers "busy" instead of waiting; a device opens and is refused by its
  // type before it is read.
  const Handle file(CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    // A directory does not open without backup semantics: say what it is.
    const DWORD attributes = GetFileAttributesW(name);
    if (err == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      reason = NotRegularFileText();
      return FileReadStatus::NotRegular;
    }
    return SystemFailure(err, reason);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.Get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = NotRegularFileText();
    return FileReadStatus::NotRegular;
  }
  if (identity) {
    identity->exists = true;
    identity->device = info.dwVolumeSerialNumber;
    identity->file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > maxBytes) {
    reason = FileTooLargeText(maxBytes);
    return FileReadStatus::TooLarge;
  }
  bytes.reserve(static_cast<std::size_t>(size));
  char buffer[65536];
  for (;;) {
    // One byte more than the limit allows tells a file that grew past it.
    const std::size_t left = maxBytes - bytes.size();
    const DWORD want = static_cast<DWORD>(left < sizeof buffer ? left + 1 : sizeof buffer);
    DWORD n = 0;
    if (!ReadFile(file.Get(), buffer, want, &n, nullptr)) {
      const DWORD err = GetLastError();
      bytes.clear();
      return SystemFailure(err, reason);
    }
    if (n == 0) return FileReadStatus::Read;
    if (n > left) {
      bytes.clear();
      bytes.shrink_to_fit();
      reason = FileTooLargeText(maxBytes);
      return FileReadStatus::TooLarge;
    }
    bytes.append(buffer, n);
  }
}

}  // namespace

FileReadStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                               std::string& reason) {
  return ReadOpened(path, maxBytes, bytes, reason, nullptr);
}

// The rule for links is the POSIX systems': on Windows making a symbolic link takes a
// privilege that the users of a shop's computer do not have.
FileReadStatus ReadFileForSave(const std::string& path, std::size_t maxBytes, std::string& bytes,
                               FileIdentity& identity, std::string& reason) {
  identity = FileIdentity{};
  const FileReadStatus status = ReadOpened(path, maxBytes, bytes, reason, &identity);
  if (status != FileReadStatus::Read) identity = FileIdentity{};
  return status;
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  // Asking for no access opens the file for its attributes only, whoever holds it.
  const auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    const std::u16string wide = unicode::Utf8ToUtf16(path);
    const Handle file(CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.Get() != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file.Get(), &info) != 0;
  };
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  return identify(a, first) && identify(b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace platform
