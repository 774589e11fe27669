#include "platform/interrupt.h"

#include <windows.h>

#include <atomic>

namespace platform::interrupt {
namespace {

std::atomic<bool> requested{false};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;  // closing: the usual end
  requested = true;
  return TRUE;
}

}  // namespace

void Catch() {
  requested = false;
  SetConsoleCtrlHandler(OnControl, TRUE);
}

bool Requested() { return requested; }

void Release() { SetConsoleCtrlHandler(OnControl, FALSE); }

}  // namespace platform::interrupt
