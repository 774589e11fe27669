#include "platform/atomic_file.h"

#include "platform/system_error.h"

#include <windows.h>

#include <random>

namespace platform {
namespace {
std::wstring Wide(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// Which file the name leads to now: the volume's serial number and the file index, as a
// read took them from the file it opened. False, with the error, when the system cannot say.
bool IdentityAt(const std::wstring& target, FileIdentity& identity, DWORD& err) {
  identity = FileIdentity{};
  HANDLE h = CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(h, &info) != 0;
  if (!known) err = GetLastError();
  CloseHandle(h);
  if (!known) return false;
  identity.exists = true;
  identity.device = info.dwVolumeSerialNumber;
  identity.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

// Puts the written temporary file in the place of the target. An existing file is replaced
// with ReplaceFileW, which gives the new content the old file's security descriptor,
// attributes and owner; a new file is simply renamed into place.
bool PutInPlace(const std::wstring& temp, const std::wstring& target, DWORD& err) {
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
    if (ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
      return true;
    err = GetLastError();
    // Gone in the meantime (or removed by the replace itself, which then could not move
    // the new file in): the new file still has to take its place.
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_UNABLE_TO_MOVE_REPLACEMENT) return false;
  }
  if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  err = GetLastError();
  return false;
}

// Writes `bytes` into a new file beside `path` and puts it in the file's place; with
// `expected`, only while the name still leads to that file.
bool Replace(const std::string& path, const FileIdentity* expected, const std::string& bytes, std::string& error) {
  // A new name in the same directory, created exclusively, so nothing planted there is followed.
  std::random_device random;
  std::wstring target = Wide(path);
  std::wstring temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = target + L"." + std::to_wstring(random()) + L".tmp";
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) {
    error = SystemErrorText(GetLastError());
    return false;
  }
  DWORD written = 0;
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size() &&
            FlushFileBuffers(h);
  DWORD err = ok ? 0 : GetLastError();
  CloseHandle(h);
  if (!ok) {
    DeleteFileW(temp.c_str());
    error = SystemErrorText(err);
    return false;
  }
  if (expected) detail::SaveStepReached(SaveStep::Written, path);
  // Another program reading the file at this moment holds it briefly: try again a little later.
  for (int attempt = 0;; ++attempt) {
    if (expected) {
      FileIdentity now;
      if (!IdentityAt(target, now, err)) break;
      if (!now.SameFileAs(*expected)) {
        DeleteFileW(temp.c_str());
        error = NoLongerTheFileReadText();
        return false;
      }
    }
    if (PutInPlace(temp, target, err)) return true;
    if ((err != ERROR_SHARING_VIOLATION && err != ERROR_ACCESS_DENIED && err != ERROR_UNABLE_TO_REMOVE_REPLACED) ||
        attempt >= 20)
      break;
    Sleep(50);
  }
  DeleteFileW(temp.c_str());
  error = SystemErrorText(err);
  return false;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  return Replace(path, nullptr, bytes, error);
}

bool SaveOverFileRead(const std::string& path, const FileIdentity& read, const std::string& bytes,
                      FileIdentity& saved, std::string& error) {
  detail::SaveStepReached(SaveStep::Begun, path);
  const std::wstring target = Wide(path);
  FileIdentity now;
  DWORD err = 0;
  if (!IdentityAt(target, now, err)) {
    error = SystemErrorText(err);
    return false;
  }
  if (!now.SameFileAs(read)) {
    error = NoLongerTheFileReadText();
    return false;
  }
  if (!Replace(path, &read, bytes, error)) return false;
  // The file now at the name, for the next save; when the system cannot say, the next save
  // is refused rather than let go over an unknown file.
  if (!IdentityAt(target, saved, err)) saved = FileIdentity{};
  return true;
}

}  // namespace platform
