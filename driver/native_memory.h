#pragma once
// The platform's memory manager as a Native component uses it: every string a component hands
// to the platform is a copy in a block of that manager, which the platform frees.
#include <string_view>

#include "driver/native_api.h"

namespace driver {

class NativeMemory {
 public:
  // The manager of setMemManager; false for none.
  bool Use(void* memoryManager);
  bool Available() const { return manager_ != nullptr; }

  // A zero-terminated copy of `text` in a block of the manager; null without a manager or memory.
  native::WCHAR_T* Copy(std::u16string_view text) const;
  // `value` becomes a string value holding such a copy; false, with `value` untouched, when
  // there is none.
  bool PutText(std::u16string_view text, native::tVariant* value) const;
  // Gives back a string value's block that was handed over but never reached the platform.
  void Free(native::tVariant* value) const;

 private:
  native::IMemoryManager* manager_ = nullptr;
};

// An empty value, every byte cleared.
void SetEmpty(native::tVariant* value);

}  // namespace driver
