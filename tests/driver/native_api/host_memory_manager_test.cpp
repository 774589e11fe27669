// The platform stand-in's memory manager, called through its own table as a component calls
// it: it counts what it gives and takes back, and notes a free of anything it never gave,
// so a component that leaks or frees foreign memory fails the host's check.
#include <gtest/gtest.h>

#include "sim/onec-host/native_platform.h"

namespace {

using namespace onec_host::native_abi;

// Slot 0 and 1 after the destructor slots: AllocMemory, FreeMemory.
bool Alloc(onec_host::NativeMemoryManager& manager, void** block, unsigned long bytes) {
  return Call<bool>(manager.Object(), static_cast<Base>(0), 0, block, bytes);
}
void FreeMemory(onec_host::NativeMemoryManager& manager, void** block) {
  Call<void>(manager.Object(), static_cast<Base>(0), 1, block);
}

TEST(HostMemoryManager, CountsBlocksAndNotesFreesOfMemoryItNeverGave) {
  onec_host::NativeMemoryManager manager;
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_TRUE(Alloc(manager, &first, 16));
  ASSERT_TRUE(Alloc(manager, &second, 0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(manager.Given(), 2u);
  EXPECT_EQ(manager.Outstanding(), 2u);

  FreeMemory(manager, &first);
  EXPECT_EQ(first, nullptr) << "the pointer is cleared";
  EXPECT_EQ(manager.Outstanding(), 1u);
  EXPECT_TRUE(manager.ForeignFrees().empty());

  int local = 0;
  void* foreign = &local;
  FreeMemory(manager, &foreign);
  manager.Free(second);
  manager.Free(second);  // twice
  EXPECT_EQ(manager.ForeignFrees().size(), 2u);
  EXPECT_EQ(manager.Outstanding(), 0u);
  EXPECT_EQ(manager.Freed(), 2u);
  FreeMemory(manager, nullptr);  // nothing to free: nothing happens
  EXPECT_EQ(manager.ForeignFrees().size(), 2u);
}

}  // namespace
