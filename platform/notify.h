#pragma once
// The tool's update message. On Linux a local datagram socket named after the message in
// the user's runtime directory. A message is exactly 8 bytes, the unsigned 32-bit wParam and
// the signed 32-bit lParam, both little-endian. The receiver checks the sender of every
// datagram (the kernel's credentials, not a peer that an unconnected socket lacks) and
// drops what is not of the same user or not exactly 8 bytes.
// On Windows the registered window message of that name, taken only when it is addressed
// to the receiver's hidden application window (a top-level window of its own): a filter on
// the thread's message queue sees every message taken from it, in any message loop.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct NotifyWindow;  // Windows: the hidden application window and the queue's filter

struct NotifyMessage {
  uint32_t wParam = 0;
  int32_t lParam = 0;
};

inline constexpr std::size_t kNotifyMessageSize = 8;

std::string EncodeNotifyMessage(const NotifyMessage& message);
// None unless `bytes` is exactly one message.
std::optional<NotifyMessage> DecodeNotifyMessage(std::string_view bytes);

class NotifyReceiver {
 public:
  NotifyReceiver() = default;
  ~NotifyReceiver();
  NotifyReceiver(const NotifyReceiver&) = delete;
  NotifyReceiver& operator=(const NotifyReceiver&) = delete;

  // Binds the socket of `name`. A socket left behind by a receiver that ended is replaced;
  // one that a living receiver holds is not (false, with the reason).
  bool Open(const std::string& name, std::string& error);
  // Removes the socket file (if it is still ours) and closes the descriptor.
  void Close();
  bool IsOpen() const { return fd_ >= 0 || window_ != nullptr; }
  // The non-blocking descriptor to watch for readability (Linux; -1 on Windows, where the
  // thread's message loop brings the messages and the owner reads them after each one).
  int Descriptor() const { return fd_; }
  // Windows: the hidden application window the message must be addressed to; null elsewhere.
  void* ApplicationWindow() const;
  const std::string& Path() const { return path_; }
  // The messages waiting now, in arrival order, at most `limit` datagrams read per call so
  // that a flood cannot hold the caller. Datagrams that fail the checks are dropped.
  std::vector<NotifyMessage> ReadPending(std::size_t limit = 64);

 private:
  int fd_ = -1;
  std::string path_;
  unsigned long long device_ = 0, inode_ = 0;
  NotifyWindow* window_ = nullptr;
};

// Sends one message to the receiver of `name` of this user. False, with the reason, when
// no receiver is there.
bool SendNotify(const std::string& name, const NotifyMessage& message, std::string& error);

}  // namespace platform
