#pragma once
// One open link to a display. The exported functions check their arguments; a link
// takes only sound ones and answers the results of zetlc.h.
#include <cstdint>

namespace zetlc {

class Link {
 public:
  virtual ~Link() = default;
  // Sends all bytes in order; `sent` says how many of them went out.
  virtual int32_t Send(const uint8_t* bytes, int32_t count, int32_t& sent) = 0;
  // Copies what has arrived and was not read yet, at most `capacity` bytes; never waits.
  virtual int32_t Receive(uint8_t* buffer, int32_t capacity, int32_t& received) = 0;
  virtual int32_t SetBitRate(int32_t bitRate) = 0;
  // 0 none, 1 odd, 2 even, 3 mark, 4 space.
  virtual int32_t SetParity(int32_t parity) = 0;
};

inline constexpr int32_t kParityCodes = 5;

}  // namespace zetlc
