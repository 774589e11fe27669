#include "driver/two_row_display.h"

#include <exception>

#include "driver/result_codes.h"
#include "driver/two_row_layout.h"

namespace driver {

TwoRowDisplay::~TwoRowDisplay() = default;

int32_t TwoRowDisplay::Connect() {
  int32_t r = Display::Connect();
  // On a TCP connection these do nothing; a refused setting closes the link.
  link_.SetBaudRate(baudRate_);
  link_.SetParity(0);
  link_.SetByteSize(8);
  link_.SetStopBits(0);
  // A setting the device refused has closed the link again: it is not open.
  if (r == 0 && ConnectionState() != 0) {
    r = kPortFailed;
    lastFailure_ = link_.LastFailure();
  }
  return r;
}

int32_t TwoRowDisplay::SendText(const char* text) {
  if (text == nullptr) return kPortFailed;
  try {
    return WriteFrame(LayOutText(text));
  } catch (const std::exception& failure) {
    lastFailure_ = failure.what();
    Disconnect();
    return kPortFailed;
  }
}

}  // namespace driver
