#include "sim/display-sim/frame_assembler.h"

#include <algorithm>

namespace display_sim {

std::chrono::microseconds IdleGap(int32_t baudRate) {
  constexpr std::chrono::microseconds kFloor{20000};
  if (baudRate <= 0) return kFloor;
  std::chrono::microseconds threeCharacters{30LL * 1000000 / baudRate};
  return std::max(threeCharacters, kFloor);
}

std::vector<AssembledFrame> FrameAssembler::Receive(std::string_view bytes, Instant now) {
  std::vector<AssembledFrame> frames;
  if (bytes.empty()) return frames;
  if (auto cut = Expire(now)) frames.push_back(std::move(*cut));
  for (char c : bytes) {
    pending_.push_back(c);
    if (pending_.size() == kFrameSize) {
      frames.push_back({std::move(pending_), now});
      pending_.clear();
    }
  }
  lastByte_ = now;
  return frames;
}

std::optional<AssembledFrame> FrameAssembler::Expire(Instant now) {
  if (pending_.empty() || now - lastByte_ <= idleGap_) return std::nullopt;
  AssembledFrame cut{std::move(pending_), lastByte_};
  pending_.clear();
  return cut;
}

std::optional<Instant> FrameAssembler::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return lastByte_ + idleGap_ + std::chrono::microseconds(1);
}

}  // namespace display_sim
