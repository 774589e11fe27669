#pragma once
// Counts the bytes of the heap in use, and their peak, across the test program and every
// module it loads: the program that links it replaces the C library's allocation functions
// (malloc and its kin, through which operator new goes too). Link it into one program only
// (the library vorlan_heap_counter), never into a sanitizer build, whose allocator it would
// replace; there Available() is false.
#include <cstddef>

namespace testing_support {

class HeapCounter {
 public:
  static bool Available();
  // Bytes in use now (as the allocator counts them, with its rounding).
  static std::size_t InUse();
  // The peak since the last ResetPeak, which starts it at what is in use.
  static std::size_t Peak();
  static void ResetPeak();
};

}  // namespace testing_support
