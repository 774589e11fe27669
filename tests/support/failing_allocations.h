#pragma once
// Makes one chosen allocation through operator new fail with std::bad_alloc, as when the
// memory runs out, everywhere in the test program and in the modules it loads (they take
// operator new from the program). Include in exactly one source of a test program: it
// replaces the program's operator new and delete.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <set>

#include <gtest/gtest.h>

namespace testing_support {
namespace failing_allocations_detail {
inline std::atomic<long> countdown{-1};  // allocations to let through before the failing one; -1: none fails
inline std::atomic<bool> failed{false};

inline void* Allocate(std::size_t size) {
  if (countdown.load() >= 0 && countdown.fetch_sub(1) == 0) {
    failed = true;
    return nullptr;
  }
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace failing_allocations_detail

// The allocation numbered `n` (0: the next one) fails; the ones before and after go through.
inline void FailAllocationNumber(long n) {
  failing_allocations_detail::failed = false;
  failing_allocations_detail::countdown = n;
}

// No allocation fails any more. True when the chosen one did fail.
inline bool StopFailingAllocations() {
  failing_allocations_detail::countdown = -1;
  return failing_allocations_detail::failed.exchange(false);
}

// Runs `call` once for every allocation it makes, failing that one allocation, after
// `reset` has brought back the starting state. Each run must answer one of `answers` and
// throw nothing. Returns how many allocations were failed (0: the call allocates nothing).
template <typename Answer>
long FailEachAllocation(const char* name, const std::function<Answer()>& call, const std::set<Answer>& answers,
                        const std::function<void()>& reset) {
  for (long n = 0;; ++n) {
    reset();
    Answer answer{};
    bool threw = false;
    FailAllocationNumber(n);
    try {
      answer = call();
    } catch (...) {
      threw = true;
    }
    const bool failed = StopFailingAllocations();
    EXPECT_FALSE(threw) << name << ": allocation " << n << " threw to the caller";
    EXPECT_TRUE(answers.count(answer)) << name << ": allocation " << n << " gave " << answer;
    if (!failed || threw || n > 100000) return n;
  }
}

}  // namespace testing_support

// The pairs below are malloc and free underneath; the compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* p = testing_support::failing_allocations_detail::Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = testing_support::failing_allocations_detail::Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return testing_support::failing_allocations_detail::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return testing_support::failing_allocations_detail::Allocate(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
