#pragma once
// One-dimensional SAFEARRAY of VARIANT, laid out as Windows does: cDims, fFeatures,
// cbElements, cLocks, pvData, then one bound per dimension.
#include "platform/com/types.h"
#include "platform/com/variant.h"

namespace com {

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};

enum : USHORT {
  FADF_HAVEVARTYPE = 0x0080,
  FADF_VARIANT = 0x0800,
};

// A vector of `count` empty variants indexed from `lowerBound`; null for any other
// element type or when memory runs out.
SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count);
// Clears every element and frees the array; a locked array stays (DISP_E_ARRAYISLOCKED).
HRESULT SafeArrayDestroy(SAFEARRAY* array);
UINT SafeArrayGetDim(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
// Copies the element out into `value`, taken as uninitialised (the copy is the caller's to
// clear), or in (clearing what the element held).
HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value);
HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value);
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy);

}  // namespace com
