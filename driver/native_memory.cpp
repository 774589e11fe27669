#include "driver/native_memory.h"

#include <cstring>

namespace driver {

bool NativeMemory::Use(void* memoryManager) {
  manager_ = static_cast<native::IMemoryManager*>(memoryManager);
  return manager_ != nullptr;
}

// The memory manager is the platform's object, not one of our classes: only its table has
// our interface's layout, so the sanitizer's check of the dynamic type does not apply.
__attribute__((no_sanitize("vptr"))) native::WCHAR_T* NativeMemory::Copy(std::u16string_view text) const {
  if (manager_ == nullptr) return nullptr;
  void* block = nullptr;
  const unsigned long bytes = static_cast<unsigned long>((text.size() + 1) * sizeof(native::WCHAR_T));
  if (!manager_->AllocMemory(&block, bytes) || block == nullptr) return nullptr;
  auto* copy = static_cast<native::WCHAR_T*>(block);
  std::memcpy(copy, text.data(), text.size() * sizeof(native::WCHAR_T));
  copy[text.size()] = u'\0';
  return copy;
}

bool NativeMemory::PutText(std::u16string_view text, native::tVariant* value) const {
  native::WCHAR_T* copy = Copy(text);
  if (copy == nullptr) return false;
  value->wstr.pwstrVal = copy;
  value->wstr.wstrLen = static_cast<uint32_t>(text.size());
  value->vt = native::VTYPE_PWSTR;
  return true;
}

__attribute__((no_sanitize("vptr"))) void NativeMemory::Free(native::tVariant* value) const {
  if (manager_ == nullptr || value->vt != native::VTYPE_PWSTR || value->wstr.pwstrVal == nullptr) return;
  void* block = value->wstr.pwstrVal;
  manager_->FreeMemory(&block);
  SetEmpty(value);
}

void SetEmpty(native::tVariant* value) {
  std::memset(value, 0, sizeof *value);
  value->vt = native::VTYPE_EMPTY;
}

}  // namespace driver
