// VARIANT handling of the system's automation library: the layouts are the same.
#include "platform/com/variant.h"

#include <windows.h>
#include <oleauto.h>

#include <cstddef>

namespace com {

// The casts below hand our variants to the system as they are: the layouts of this target
// (16 bytes on x86, 24 on x64, where a record's two pointers fill the value) must agree.
static_assert(sizeof(VARIANT) == sizeof(::VARIANT) && alignof(VARIANT) == alignof(::VARIANT));
static_assert(offsetof(VARIANT, llVal) == offsetof(::VARIANT, llVal));
static_assert(offsetof(VARIANT, record.pRecInfo) == offsetof(::VARIANT, pRecInfo));

namespace {
::VARIANT* Sys(VARIANT* v) { return reinterpret_cast<::VARIANT*>(v); }
// The system takes its source arguments without const.
::VARIANT* Sys(const VARIANT* v) { return reinterpret_cast<::VARIANT*>(const_cast<VARIANT*>(v)); }
}  // namespace

void VariantInit(VARIANT* v) { ::VariantInit(Sys(v)); }
HRESULT VariantClear(VARIANT* v) { return ::VariantClear(Sys(v)); }
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) { return ::VariantCopy(Sys(dest), Sys(src)); }
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE type) {
  return ::VariantChangeType(Sys(dest), Sys(src), flags, type);
}

}  // namespace com
