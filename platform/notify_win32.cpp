// On Windows the update message is the registered window message itself. The receiver owns
// the program's hidden application window and a filter on the thread's message queue: a
// message of that identifier is taken when it is addressed to that window and is left
// alone when it is addressed to any other (a broadcast reaches every top-level window, and
// is taken once). The filter sees what every message loop of the thread takes from the
// queue, the system's own modal loops included.
#include <windows.h>

#include <deque>

#include "platform/notify.h"
#include "platform/system_error.h"
#include "platform/unicode_text.h"

namespace platform {

struct NotifyWindow {
  UINT message = 0;
  HWND window = nullptr;
  HHOOK filter = nullptr;
  std::deque<NotifyMessage> pending;
  NotifyWindow* next = nullptr;  // the other receivers of this thread
};

namespace {

constexpr wchar_t kWindowClass[] = L"VorlanCDApplicationWindow";

// Receivers of this thread, for the filter (a hook procedure has no context of its own).
thread_local NotifyWindow* receivers = nullptr;

std::wstring Wide(const std::string& utf8) {
  const std::u16string text = unicode::Utf8ToUtf16(utf8);
  return std::wstring(text.begin(), text.end());
}

LRESULT CALLBACK QueueFilter(int code, WPARAM removal, LPARAM data) {
  // A message looked at without being removed is seen again when it is removed.
  if (code == HC_ACTION && removal == PM_REMOVE) {
    MSG* msg = reinterpret_cast<MSG*>(data);
    for (NotifyWindow* r = receivers; r != nullptr; r = r->next) {
      if (msg->message != r->message || msg->hwnd != r->window) continue;
      r->pending.push_back({static_cast<uint32_t>(msg->wParam), static_cast<int32_t>(msg->lParam)});
      msg->message = WM_NULL;  // handled here
      break;
    }
  }
  return CallNextHookEx(nullptr, code, removal, data);
}

bool RegisterWindowClass(std::string& error) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kWindowClass;
  if (RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
  error = "the application window cannot be made: " + SystemErrorText(GetLastError());
  return false;
}

}  // namespace

NotifyReceiver::~NotifyReceiver() { Close(); }

bool NotifyReceiver::Open(const std::string& name, std::string& error) {
  Close();
  auto* state = new NotifyWindow;
  state->message = RegisterWindowMessageW(Wide(name).c_str());
  if (state->message == 0) {
    error = name + ": " + SystemErrorText(GetLastError());
    delete state;
    return false;
  }
  if (!RegisterWindowClass(error)) {
    delete state;
    return false;
  }
  // A top-level window that is never shown: not a message-only window, which a broadcast
  // would not reach.
  state->window = CreateWindowExW(0, kWindowClass, L"DisplayAdmin", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
  if (state->window == nullptr) {
    error = "the application window cannot be made: " + SystemErrorText(GetLastError());
    delete state;
    return false;
  }
  state->filter = SetWindowsHookExW(WH_GETMESSAGE, QueueFilter, nullptr, GetCurrentThreadId());
  if (state->filter == nullptr) {
    error = "the message filter cannot be installed: " + SystemErrorText(GetLastError());
    DestroyWindow(state->window);
    delete state;
    return false;
  }
  state->next = receivers;
  receivers = state;
  window_ = state;
  path_ = name;
  return true;
}

void NotifyReceiver::Close() {
  if (window_ == nullptr) return;
  for (NotifyWindow** r = &receivers; *r != nullptr; r = &(*r)->next) {
    if (*r == window_) {
      *r = window_->next;
      break;
    }
  }
  UnhookWindowsHookEx(window_->filter);
  DestroyWindow(window_->window);
  delete window_;
  window_ = nullptr;
  path_.clear();
}

void* NotifyReceiver::ApplicationWindow() const { return window_ ? window_->window : nullptr; }

std::vector<NotifyMessage> NotifyReceiver::ReadPending(std::size_t limit) {
  std::vector<NotifyMessage> messages;
  while (window_ != nullptr && !window_->pending.empty() && messages.size() < limit) {
    messages.push_back(window_->pending.front());
    window_->pending.pop_front();
  }
  return messages;
}

bool SendNotify(const std::string& name, const NotifyMessage& message, std::string& error) {
  UINT id = RegisterWindowMessageW(Wide(name).c_str());
  if (id == 0 || !PostMessageW(HWND_BROADCAST, id, message.wParam, message.lParam)) {
    error = "the message cannot be posted: " + SystemErrorText(GetLastError());
    return false;
  }
  return true;
}

}  // namespace platform
