#pragma once
// One open link to a display. The exported functions check their arguments; a link
// takes only sound ones and answers the results of zetlc.h.
#include <cstdint>

#include "platform/serial.h"

namespace zetlc {

class Link {
 public:
  virtual ~Link() = default;
  // Sends all bytes in order; `sent` says how many of them went out.
  virtual int32_t Send(const uint8_t* bytes, int32_t count, int32_t& sent) = 0;
  // Copies what has arrived and was not read yet, at most `capacity` bytes; never waits.
  virtual int32_t Receive(uint8_t* buffer, int32_t capacity, int32_t& received) = 0;
  virtual int32_t SetBitRate(int32_t bitRate) = 0;
  virtual int32_t SetParity(platform::Parity parity) = 0;
};

}  // namespace zetlc
