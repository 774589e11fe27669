#pragma once
#include <cstdint>

#include "platform/link_failure.h"

// Answers of the driver's operations and exports, with their meaning. The driver answers
// with these; displayctl prints the meaning; the tool's connection test words them for
// the user.
namespace driver::core {
constexpr int32_t kDone = 0;
constexpr int32_t kPortFailed = 1;     // not opened, sending failed, or a caller's error
constexpr int32_t kUnknownModel = 5;   // model other than 0
constexpr int32_t kNoSuchDisplay = 8;  // no display matches the key
constexpr int32_t kTableFull = 9;      // all 100 slots held

struct ResultCode {
  int32_t code;
  const char* meaning;
};

inline constexpr ResultCode kResultCodes[] = {
    {kDone, "done"},
    {kPortFailed, "the port or connection could not be opened, or sending failed"},
    {kUnknownModel, "the display model is not supported"},
    {kNoSuchDisplay, "no display with this number in settings.ini"},
    {kTableFull, "the display table is full"},
};

// The one place where a link's failure becomes the driver's answer: whatever its kind,
// a link that did not open or a text that did not go out is kPortFailed.
inline int32_t ResultOf(const platform::LinkFailure& failure) { return failure.Failed() ? kPortFailed : kDone; }

// The meaning of a result, or "unknown result".
constexpr const char* ResultMeaning(int32_t code) {
  for (const ResultCode& r : kResultCodes)
    if (r.code == code) return r.meaning;
  return "unknown result";
}
}  // namespace driver::core
