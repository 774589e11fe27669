// SAFEARRAYs of the system's automation library: the layouts are the same.
#include "platform/com/safearray.h"

#include <windows.h>
#include <oleauto.h>

#include <cstddef>

namespace com {

// Arrays pass between us and the system as they are: the pointer's width moves the bounds.
static_assert(sizeof(SAFEARRAY) == sizeof(::SAFEARRAY));
static_assert(offsetof(SAFEARRAY, pvData) == offsetof(::SAFEARRAY, pvData));
static_assert(offsetof(SAFEARRAY, rgsabound) == offsetof(::SAFEARRAY, rgsabound));
static_assert(sizeof(SAFEARRAYBOUND) == sizeof(::SAFEARRAYBOUND));

namespace {
::SAFEARRAY* Sys(SAFEARRAY* a) { return reinterpret_cast<::SAFEARRAY*>(a); }
}  // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count) {
  return reinterpret_cast<SAFEARRAY*>(::SafeArrayCreateVector(type, lowerBound, count));
}
HRESULT SafeArrayDestroy(SAFEARRAY* array) { return ::SafeArrayDestroy(Sys(array)); }
UINT SafeArrayGetDim(SAFEARRAY* array) { return ::SafeArrayGetDim(Sys(array)); }
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type) { return ::SafeArrayGetVartype(Sys(array), type); }
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
  ::LONG b = 0;
  HRESULT hr = ::SafeArrayGetLBound(Sys(array), dimension, &b);
  if (bound) *bound = b;
  return hr;
}
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
  ::LONG b = 0;
  HRESULT hr = ::SafeArrayGetUBound(Sys(array), dimension, &b);
  if (bound) *bound = b;
  return hr;
}
HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value) {
  ::LONG index = indices ? *indices : 0;
  return ::SafeArrayGetElement(Sys(array), &index, value);
}
HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value) {
  ::LONG index = indices ? *indices : 0;
  return ::SafeArrayPutElement(Sys(array), &index, value);
}
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) { return ::SafeArrayAccessData(Sys(array), data); }
HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return ::SafeArrayUnaccessData(Sys(array)); }
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
  return ::SafeArrayCopy(Sys(array), reinterpret_cast<::SAFEARRAY**>(copy));
}

}  // namespace com
