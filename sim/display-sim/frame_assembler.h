#pragma once
// Cuts the byte stream of the line into display frames of 40 bytes. An idle gap on the
// line (longer than a few character times) starts a new frame, so a byte lost on the
// line spoils one text, not every later one.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace display_sim {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

inline constexpr size_t kRowWidth = 20;
inline constexpr size_t kFrameSize = 2 * kRowWidth;

// Idle gap that ends a frame at a line speed: three character times of 10 bits, but not
// less than a few milliseconds, since a pseudo-terminal or socket adds its own jitter.
std::chrono::microseconds IdleGap(int32_t baudRate);

struct AssembledFrame {
  std::string bytes;  // 40 bytes, or fewer when an idle gap cut it short
  Instant when;       // arrival of its last byte
  bool Complete() const { return bytes.size() == kFrameSize; }
};

class FrameAssembler {
 public:
  explicit FrameAssembler(std::chrono::microseconds idleGap) : idleGap_(idleGap) {}

  void SetIdleGap(std::chrono::microseconds idleGap) { idleGap_ = idleGap; }
  // Bytes that arrived together at `now`; answers the frames they ended, in order.
  std::vector<AssembledFrame> Receive(std::string_view bytes, Instant now);
  // An unfinished frame whose idle gap has passed by `now`; nothing otherwise.
  std::optional<AssembledFrame> Expire(Instant now);
  // When the unfinished frame expires, if there is one.
  std::optional<Instant> Deadline() const;
  // Forgets an unfinished frame (the display restarts or changes its mode).
  void Reset() { pending_.clear(); }

 private:
  std::chrono::microseconds idleGap_;
  std::string pending_;
  Instant lastByte_{};
};

}  // namespace display_sim
