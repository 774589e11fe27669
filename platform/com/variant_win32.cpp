// VARIANT handling of the system's automation library: the layouts are the same.
#include "platform/com/variant.h"

#include <windows.h>
#include <oleauto.h>

namespace com {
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
