#pragma once
// The driver's answer to GetLastError: a code of ours and a Russian text that says what
// happened and why, in the system's words where the system gave a reason.
#include <cstdint>
#include <string>

namespace driver::equipment {

enum class ErrorCode : int32_t {
  kNone = 0,
  kNoSuchDevice = 1,          // an unknown or disconnected device ID, a logical number not in the file
  kPortNotOpened = 2,         // the serial device or the connection to the converter did not open
  kNoAnswer = 3,              // the converter did not answer the connect within its bound
  kWriteFailed = 4,           // the text did not go out whole
  kParametersUnreadable = 5,  // a parameter, an XML or the settings file could not be read
  kNotSupported = 6,          // the display cannot do what was asked
};

struct EquipmentFailure {
  ErrorCode code = ErrorCode::kNone;
  std::string text;  // UTF-8
};

}  // namespace driver::equipment
