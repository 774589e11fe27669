#pragma once
#include <cstdint>

// Answers of the driver's operations and exports.
namespace driver {
constexpr int32_t kDone = 0;
constexpr int32_t kPortFailed = 1;     // not opened, sending failed, or a caller's error
constexpr int32_t kUnknownModel = 5;   // model other than 0
constexpr int32_t kNoSuchDisplay = 8;  // no display matches the key
constexpr int32_t kTableFull = 9;      // all 100 slots held
}  // namespace driver
