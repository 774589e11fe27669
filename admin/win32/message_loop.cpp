#include "admin/win32/message_loop.h"

#include <utility>

namespace admin::win32 {

namespace {

std::function<void()>& Step() {
  static std::function<void()> step;
  return step;
}

void Handle(MSG& msg) {
  // Tab, Enter and Esc as in a dialog, in every window of the shell.
  HWND root = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (root == nullptr || !IsDialogMessageW(root, &msg)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  AfterMessage();
}

}  // namespace

void SetAfterMessage(std::function<void()> step) { Step() = std::move(step); }

void AfterMessage() {
  if (Step()) Step()();
}

int RunMessageLoop() {
  MSG msg{};
  while (true) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    Handle(msg);
  }
  return static_cast<int>(msg.wParam);
}

void ProcessPendingMessages() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Handle(msg);
  }
}

bool HandleNextMessage() {
  MSG msg{};
  const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
  if (got == 0 || got == -1) {
    PostQuitMessage(static_cast<int>(msg.wParam));
    return false;
  }
  Handle(msg);
  return true;
}

}  // namespace admin::win32
