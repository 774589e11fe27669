#pragma once
// The moment by which an operation must be over. An operation takes one deadline when it
// starts and every wait inside it waits only for what is left, so a wait that a signal
// interrupts goes on for the rest of the time and never starts its full timeout again.
#include <chrono>
#include <cstdint>

namespace platform {

class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Deadline(Clock::time_point at) : at_(at) {}
  static Deadline After(int64_t milliseconds) { return Deadline(Clock::now() + std::chrono::milliseconds(milliseconds)); }

  Clock::time_point At() const { return at_; }
  bool Passed() const { return Clock::now() >= at_; }
  // What is left in whole milliseconds, rounded up so that a wait never spins on a
  // fraction of a millisecond; 0 once the moment has passed.
  int MillisecondsLeft() const {
    const auto left = at_ - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms);
  }

 private:
  Clock::time_point at_;
};

}  // namespace platform
