// On Windows the update message is the registered window message itself, posted to
// every top-level window; the tool's own receiver exists on Linux only.
#include <windows.h>

#include "platform/notify.h"

namespace platform {

NotifyReceiver::~NotifyReceiver() { Close(); }

bool NotifyReceiver::Open(const std::string&, std::string& error) {
  error = "the update message is received by the tool's window on this system";
  return false;
}

void NotifyReceiver::Close() {}

std::vector<NotifyMessage> NotifyReceiver::ReadPending(std::size_t) { return {}; }

bool SendNotify(const std::string& name, const NotifyMessage& message, std::string& error) {
  UINT id = RegisterWindowMessageA(name.c_str());
  if (id == 0 || !PostMessageA(HWND_BROADCAST, id, message.wParam, message.lParam)) {
    error = "the message cannot be posted (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  return true;
}

}  // namespace platform
