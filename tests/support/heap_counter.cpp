#include "tests/support/heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORLAN_HEAP_COUNTER 0
#else
#define VORLAN_HEAP_COUNTER 1
#endif

namespace {
std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};
}  // namespace

namespace testing_support {
bool HeapCounter::Available() { return VORLAN_HEAP_COUNTER != 0; }
std::size_t HeapCounter::InUse() { return inUse.load(); }
std::size_t HeapCounter::Peak() { return peak.load(); }
void HeapCounter::ResetPeak() { peak = inUse.load(); }
}  // namespace testing_support

#if VORLAN_HEAP_COUNTER
namespace {
void* Counted(void* block) {
  if (block != nullptr) {
    const std::size_t now = inUse.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
    std::size_t high = peak.load();
    while (now > high && !peak.compare_exchange_weak(high, now)) {
    }
  }
  return block;
}

void Uncounted(void* block) {
  if (block != nullptr) inUse.fetch_sub(malloc_usable_size(block));
}
}  // namespace

// glibc's own allocator under its internal names; every way into the heap goes through here.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return Counted(__libc_calloc(count, size)); }
void free(void* block) {
  Uncounted(block);
  __libc_free(block);
}
void* realloc(void* block, std::size_t size) {
  // The old block is gone once the new one is there (or when the size is 0).
  const std::size_t old = block != nullptr ? malloc_usable_size(block) : 0;
  void* moved = __libc_realloc(block, size);
  if (moved == nullptr && size != 0) return nullptr;
  inUse.fetch_sub(old);
  return Counted(moved);
}
void* memalign(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}
void* valloc(std::size_t size) { return memalign(4096, size); }
void* pvalloc(std::size_t size) { return memalign(4096, (size + 4095) & ~std::size_t{4095}); }
}
#endif
