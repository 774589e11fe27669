#include "driver/core/two_row_display.h"

#include <exception>

#include "driver/core/result_codes.h"
#include "driver/core/two_row_layout.h"

namespace driver::core {

TwoRowDisplay::~TwoRowDisplay() = default;

int32_t TwoRowDisplay::SendText(const char* text) {
  if (text == nullptr) return kPortFailed;
  try {
    return WriteFrame(LayOutText(text));
  } catch (const std::exception& failure) {
    lastFailure_ = {platform::LinkFailureKind::Other, failure.what()};
    Disconnect();
    return kPortFailed;
  }
}

}  // namespace driver::core
