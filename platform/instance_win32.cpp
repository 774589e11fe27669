#include <windows.h>

#include "platform/instance.h"
#include "platform/system_error.h"
#include "platform/unicode_text.h"

namespace platform {

namespace {
std::wstring Wide(const std::string& utf8) {
  const std::u16string text = unicode::Utf8ToUtf16(utf8);
  return std::wstring(text.begin(), text.end());
}
}  // namespace

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::Outcome InstanceLock::Acquire(const std::string& name, std::string& error) {
  if (fd_ >= 0) return Outcome::Acquired;
  const std::wstring wide = Wide(name);
  // An event of that name in this logon's namespace means another tool runs.
  if (HANDLE existing = OpenEventW(EVENT_ALL_ACCESS, FALSE, wide.c_str())) {
    CloseHandle(existing);
    return Outcome::HeldElsewhere;
  }
  // Automatic reset, not signalled; held until the process ends.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, wide.c_str());
  if (event == nullptr) {
    const DWORD code = GetLastError();
    // An object of that name that this user may not open is someone else's tool.
    if (code == ERROR_ACCESS_DENIED) return Outcome::HeldElsewhere;
    error = name + ": " + SystemErrorText(code);
    return Outcome::Failed;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // Another start made it between the two calls.
    CloseHandle(event);
    return Outcome::HeldElsewhere;
  }
  fd_ = reinterpret_cast<intptr_t>(event);
  return Outcome::Acquired;
}

std::vector<InstanceHolder> InstanceHolders(const std::string& name) {
  // The event tells that a tool runs in this logon, not which process made it. One that
  // this user may not open belongs to someone else, of whom nothing more is known.
  HANDLE existing = OpenEventW(SYNCHRONIZE, FALSE, Wide(name).c_str());
  if (existing == nullptr) return {};
  CloseHandle(existing);
  return {InstanceHolder{}};
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  CloseHandle(reinterpret_cast<HANDLE>(fd_));
  fd_ = -1;
}

}  // namespace platform
