#pragma once
// The two-row, twenty-column display (model 0): a text laid out on its rows goes out as
// exactly 40 bytes, on a serial line of 8 data bits, no parity and one stop bit at the
// configured speed, which the link sets as it opens (Display::Connect).
#include "driver/core/display.h"

namespace driver::core {

class TwoRowDisplay : public Display {
 public:
  ~TwoRowDisplay() override;
  int32_t SendText(const char* text) override;
};

}  // namespace driver::core
