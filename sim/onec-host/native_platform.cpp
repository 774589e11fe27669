#include "sim/onec-host/native_platform.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/unicode_text.h"

namespace onec_host {
namespace {

using native_abi::Char16;
using native_abi::kDestructorSlots;
using native_abi::Variant;

std::string Text(const Char16* text) {
  if (text == nullptr) return "(null)";
  return platform::unicode::Utf16ToUtf8(std::u16string_view(text));
}

// What sits in the destructor slots of the host's tables, in the convention of the
// platform's compiler: a component must never delete a platform object.
#if defined(_WIN32)
#pragma GCC diagnostic ignored "-Wattributes"  // thiscall on a free function is the slot's convention
void* HOST_NATIVE_THISCALL DestructorSlot(void* self, unsigned) {
  NoteDestructorCall("platform object");
  return self;
}
#else
void DestructorSlot(void*) { NoteDestructorCall("platform object"); }
#endif

template <typename Function>
void* Slot(Function f) {
  return reinterpret_cast<void*>(f);
}

template <size_t N>
std::array<void*, kDestructorSlots + N> Table(const std::array<void*, N>& methods) {
  std::array<void*, kDestructorSlots + N> table{};
  for (int i = 0; i < kDestructorSlots; ++i) table[i] = Slot(&DestructorSlot);
  for (size_t i = 0; i < N; ++i) table[kDestructorSlots + i] = methods[i];
  return table;
}

}  // namespace

void NoteDestructorCall(const char* object) {
  std::fprintf(stderr, "onec-host: the component called the destructor of a %s\n", object);
  std::abort();
}

// --- the memory manager: AllocMemory, FreeMemory ---

NativeMemoryManager::NativeMemoryManager() {
  static const auto table = Table<2>({Slot(&Alloc), Slot(&FreeBlock)});
  object_ = {table.data(), this};
}

NativeMemoryManager::~NativeMemoryManager() {
  for (auto& block : blocks_) std::free(block.first);
}

bool NativeMemoryManager::Alloc(HostObject* self, void** memory, unsigned long bytes) {
  if (memory == nullptr) return false;
  *memory = std::malloc(bytes == 0 ? 1 : bytes);
  if (*memory == nullptr) return false;
  std::lock_guard lock(self->owner->mutex_);
  self->owner->blocks_[*memory] = bytes;
  ++self->owner->given_;
  return true;
}

void NativeMemoryManager::FreeBlock(HostObject* self, void** memory) {
  if (memory == nullptr) return;
  self->owner->Release(*memory);
  *memory = nullptr;
}

void NativeMemoryManager::Free(void* block) { Release(block); }

void NativeMemoryManager::Release(void* block) {
  if (block == nullptr) return;
  std::lock_guard lock(mutex_);
  auto it = blocks_.find(block);
  if (it == blocks_.end()) {
    char address[32];
    std::snprintf(address, sizeof address, "%p", block);
    foreignFrees_.push_back(address);
    return;
  }
  std::free(block);
  blocks_.erase(it);
  ++freed_;
}

// --- the connection: IAddInDefBase ---

struct ConnectionMethods {
  using Object = NativeConnection::HostObject;
  static void Note(Object* self, std::string call) { self->owner->calls_.push_back(std::move(call)); }

  static bool HOST_NATIVE_CALL AddError(Object* self, unsigned short code, const Char16* source,
                                        const Char16* description, long scode) {
    Note(self, "AddError " + std::to_string(code) + " " + Text(source) + ": " + Text(description) + " (" +
                   std::to_string(scode) + ")");
    return true;
  }
  static bool HOST_NATIVE_CALL Read(Object* self, Char16* name, Variant*, long*, Char16**) {
    Note(self, "Read " + Text(name));
    return false;
  }
  static bool HOST_NATIVE_CALL Write(Object* self, Char16* name, Variant*) {
    Note(self, "Write " + Text(name));
    return false;
  }
  static bool HOST_NATIVE_CALL RegisterProfileAs(Object* self, Char16* name) {
    Note(self, "RegisterProfileAs " + Text(name));
    return true;
  }
  static bool HOST_NATIVE_CALL SetEventBufferDepth(Object* self, long depth) {
    Note(self, "SetEventBufferDepth " + std::to_string(depth));
    return true;
  }
  static long HOST_NATIVE_CALL GetEventBufferDepth(Object* self) {
    Note(self, "GetEventBufferDepth");
    return 0;
  }
  static bool HOST_NATIVE_CALL ExternalEvent(Object* self, Char16* source, Char16* message, Char16* data) {
    Note(self, "ExternalEvent " + Text(source) + " " + Text(message) + " " + Text(data));
    return true;
  }
  static void HOST_NATIVE_CALL CleanEventBuffer(Object* self) { Note(self, "CleanEventBuffer"); }
  static bool HOST_NATIVE_CALL SetStatusLine(Object* self, Char16* text) {
    Note(self, "SetStatusLine " + Text(text));
    return true;
  }
  static void HOST_NATIVE_CALL ResetStatusLine(Object* self) { Note(self, "ResetStatusLine"); }
};

NativeConnection::NativeConnection() {
  using M = ConnectionMethods;
  static const auto table =
      Table<10>({Slot(&M::AddError), Slot(&M::Read), Slot(&M::Write), Slot(&M::RegisterProfileAs),
                 Slot(&M::SetEventBufferDepth), Slot(&M::GetEventBufferDepth), Slot(&M::ExternalEvent),
                 Slot(&M::CleanEventBuffer), Slot(&M::SetStatusLine), Slot(&M::ResetStatusLine)});
  object_ = {table.data(), this};
}

}  // namespace onec_host
