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

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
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
  // Another program reading the file at this moment holds it briefly: try again a little later.
  for (int attempt = 0;; ++attempt) {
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

}  // namespace platform
