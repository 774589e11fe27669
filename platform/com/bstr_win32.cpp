// BSTRs from the system's automation library, so that texts a host allocates and frees
// pass through the component unchanged.
#include "platform/com/bstr.h"

#include <windows.h>
#include <oleauto.h>

namespace com {
namespace {
const ::OLECHAR* Sys(const OLECHAR* text) { return reinterpret_cast<const ::OLECHAR*>(text); }
::BSTR Sys(BSTR text) { return reinterpret_cast<::BSTR>(text); }
BSTR Ours(::BSTR text) { return reinterpret_cast<BSTR>(text); }
}  // namespace

BSTR SysAllocString(const OLECHAR* text) { return Ours(::SysAllocString(Sys(text))); }
BSTR SysAllocStringLen(const OLECHAR* text, UINT length) { return Ours(::SysAllocStringLen(Sys(text), length)); }
void SysFreeString(BSTR text) { ::SysFreeString(Sys(text)); }
UINT SysStringLen(BSTR text) { return ::SysStringLen(Sys(text)); }
UINT SysStringByteLen(BSTR text) { return ::SysStringByteLen(Sys(text)); }

BSTR AllocBstr(std::u16string_view text) {
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

}  // namespace com
