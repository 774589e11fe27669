#include "sim/display-sim/line_framing.h"

#include <vector>

namespace display_sim {
namespace {

// The sender's line as a bit sequence: idle (1) before, start bit, 8 data bits LSB first,
// stop bits; bytes follow each other without a pause.
std::vector<bool> LineBits(std::string_view bytes, int stopBits) {
  std::vector<bool> bits;
  bits.reserve(bytes.size() * (9 + stopBits));
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    bits.push_back(false);
    for (int i = 0; i < 8; ++i) bits.push_back(((b >> i) & 1) != 0);
    for (int i = 0; i < stopBits; ++i) bits.push_back(true);
  }
  return bits;
}

// Resamples the sender's line with the receiver's clock. Time runs in units of
// 1 / (2 * senderBaud * ownBaud) s, so every bit edge and every mid-bit sample is whole.
std::string Resample(std::string_view bytes, const LineFraming& sender, const LineFraming& own) {
  const std::vector<bool> bits = LineBits(bytes, sender.stopBits);
  const int64_t senderBit = 2 * int64_t{own.baudRate};
  const int64_t ownHalfBit = sender.baudRate;
  auto level = [&](int64_t t) {
    int64_t i = t / senderBit;
    return i < 0 || i >= static_cast<int64_t>(bits.size()) ? true : bits[static_cast<size_t>(i)];
  };
  // A start is a falling edge: the line goes low at a sender bit boundary.
  auto nextFallingEdge = [&](int64_t from) -> int64_t {
    for (int64_t i = (from + senderBit - 1) / senderBit; i < static_cast<int64_t>(bits.size()); ++i)
      if (!bits[static_cast<size_t>(i)] && (i == 0 || bits[static_cast<size_t>(i - 1)])) return i * senderBit;
    return -1;
  };

  std::string out;
  int64_t searchFrom = 0;
  for (;;) {
    const int64_t start = nextFallingEdge(searchFrom);
    if (start < 0) break;
    // A start bit that is high again at its middle was a glitch.
    if (level(start + ownHalfBit)) {
      searchFrom = start + 1;
      continue;
    }
    unsigned value = 0;
    for (int i = 0; i < 8; ++i)
      if (level(start + (3 + 2 * i) * ownHalfBit)) value |= 1u << i;
    // A low stop bit is a framing error; the byte is still taken, as most displays do.
    out.push_back(static_cast<char>(value));
    searchFrom = start + 19 * ownHalfBit;
  }
  return out;
}

}  // namespace

std::string Describe(const LineFraming& framing) {
  return std::to_string(framing.baudRate) + " bit/s, " + std::to_string(framing.stopBits) +
         (framing.stopBits == 1 ? " stop bit" : " stop bits");
}

std::string ReceiveWithFraming(std::string_view bytes, const LineFraming& sender, const LineFraming& own) {
  if (sender == own || sender.baudRate <= 0 || own.baudRate <= 0) return std::string(bytes);
  if (sender.baudRate != own.baudRate) return Resample(bytes, sender, own);
  // Same speed, other stop bits: a receiver samples such a line cleanly, but a display
  // that tracks its own frame timing slips by a bit; show that as bytes read one bit late,
  // so that the wrong setting is seen rather than silently working.
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>((static_cast<unsigned char>(c) >> 1) | 0x80);
  return out;
}

}  // namespace display_sim
