#pragma once
// The driver's functions for a window or model under test, from a private copy of the
// driver, with the reloads (vr1) counted.
#include <cstdint>

#include "admin/core/driver_api.h"
#include "tests/support/driver_module.h"

namespace admin_testing {

struct Vr1Counter {
  static inline int32_t (*real)() = nullptr;
  static inline int calls = 0;
  static int32_t Call() {
    ++calls;
    return real ? real() : 0;
  }
  // Counts from 0 for the reloads of `driver`.
  static void Reset(const testing_support::DriverModule& driver) {
    real = reinterpret_cast<int32_t (*)()>(driver.Symbol("vr1"));
    calls = 0;
  }
};

inline admin::DriverApi CountedDriverApi(const testing_support::DriverModule& driver) {
  admin::DriverApi api;
  api.vr1 = &Vr1Counter::Call;
  api.gw1 = driver.gw1;
  api.GetVersionScalesDLL = driver.GetVersionScalesDLL;
  api.GetFailureReasonScalesDLL = driver.GetFailureReasonScalesDLL;
  api.HoldPortsBetweenCalls = driver.HoldPortsBetweenCalls;
  return api;
}

}  // namespace admin_testing
