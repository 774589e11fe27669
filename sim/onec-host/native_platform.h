#pragma once
// What the platform hands a Native component: its memory manager and its connection
// (IAddInDefBase), both as objects whose tables the host builds itself from the published
// method order. The memory manager counts every block it gives and takes back, and notes a
// free of a block it never gave; the connection records every call the component makes.
// Like the platform's, the memory manager may be called from several threads at once.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sim/onec-host/native_abi.h"

namespace onec_host {

class NativeMemoryManager {
 public:
  NativeMemoryManager();
  ~NativeMemoryManager();
  NativeMemoryManager(const NativeMemoryManager&) = delete;
  NativeMemoryManager& operator=(const NativeMemoryManager&) = delete;

  // What setMemManager gets.
  void* Object() { return &object_; }
  // Frees a block the component handed over, as the platform does (null is nothing).
  void Free(void* block);

  // Read once the component's calls are over.
  size_t Given() const { return given_; }
  size_t Freed() const { return freed_; }
  size_t Outstanding() const { return blocks_.size(); }
  // Frees of blocks that were never given (or were freed already), as addresses.
  const std::vector<std::string>& ForeignFrees() const { return foreignFrees_; }

 private:
  struct HostObject {
    void* const* table;
    NativeMemoryManager* owner;
  };
  static bool HOST_NATIVE_CALL Alloc(HostObject* self, void** memory, unsigned long bytes);
  static void HOST_NATIVE_CALL FreeBlock(HostObject* self, void** memory);
  void Release(void* block);

  HostObject object_;
  std::mutex mutex_;  // guards the blocks and the counts
  std::map<void*, size_t> blocks_;
  size_t given_ = 0;
  size_t freed_ = 0;
  std::vector<std::string> foreignFrees_;
};

class NativeConnection {
 public:
  NativeConnection();
  NativeConnection(const NativeConnection&) = delete;
  NativeConnection& operator=(const NativeConnection&) = delete;

  // What Init gets.
  void* Object() { return &object_; }
  // "AddError 1001 source: text", "SetStatusLine text", ... in the order of the calls.
  const std::vector<std::string>& Calls() const { return calls_; }

 private:
  struct HostObject {
    void* const* table;
    NativeConnection* owner;
  };
  HostObject object_;
  std::vector<std::string> calls_;
  friend struct ConnectionMethods;
};

// The destructor slots of a host object: never to be called by a component.
void NoteDestructorCall(const char* object);

}  // namespace onec_host
