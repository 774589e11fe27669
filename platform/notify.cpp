#include "platform/notify.h"

namespace platform {

std::string EncodeNotifyMessage(const NotifyMessage& message) {
  std::string bytes(kNotifyMessageSize, '\0');
  const uint32_t l = static_cast<uint32_t>(message.lParam);
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<char>((message.wParam >> (8 * i)) & 0xFF);
    bytes[4 + i] = static_cast<char>((l >> (8 * i)) & 0xFF);
  }
  return bytes;
}

std::optional<NotifyMessage> DecodeNotifyMessage(std::string_view bytes) {
  if (bytes.size() != kNotifyMessageSize) return std::nullopt;
  uint32_t w = 0, l = 0;
  for (int i = 3; i >= 0; --i) {
    w = (w << 8) | static_cast<unsigned char>(bytes[i]);
    l = (l << 8) | static_cast<unsigned char>(bytes[4 + i]);
  }
  return NotifyMessage{w, static_cast<int32_t>(l)};
}

}  // namespace platform
