#include <cstdlib>
#include <cstring>

#include "platform/com/safearray.h"

namespace com {
namespace {

// The element type sits in the 32-bit word before the descriptor, as Windows keeps it
// for arrays flagged FADF_HAVEVARTYPE; the word before that is padding for alignment.
constexpr size_t kHeader = 16;

char* BlockOf(SAFEARRAY* array) { return reinterpret_cast<char*>(array) - kHeader; }

// The element at index `index` of a one-dimensional array, or null when outside its bounds.
void* ElementAt(SAFEARRAY* array, LONG index) {
  const SAFEARRAYBOUND& bound = array->rgsabound[0];
  const int64_t offset = static_cast<int64_t>(index) - bound.lLbound;
  if (offset < 0 || offset >= static_cast<int64_t>(bound.cElements)) return nullptr;
  return static_cast<char*>(array->pvData) + static_cast<size_t>(offset) * array->cbElements;
}

bool HoldsVariants(const SAFEARRAY* array) {
  return (array->fFeatures & FADF_VARIANT) != 0 && array->cbElements == sizeof(VARIANT);
}

// The variant at `indices` of a one-dimensional array of variants, for a copy in or out.
HRESULT VariantSlot(SAFEARRAY* array, LONG* indices, void* value, VARIANT** slot) {
  if (array == nullptr || indices == nullptr || value == nullptr) return E_INVALIDARG;
  if (array->cDims != 1) return E_INVALIDARG;
  void* element = ElementAt(array, indices[0]);
  if (element == nullptr) return DISP_E_BADINDEX;
  if (!HoldsVariants(array)) return DISP_E_BADVARTYPE;
  *slot = static_cast<VARIANT*>(element);
  return S_OK;
}

HRESULT GetBound(SAFEARRAY* array, UINT dimension, bool upper, LONG* bound) {
  if (array == nullptr || bound == nullptr) return E_INVALIDARG;
  if (dimension != 1 || array->cDims != 1) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& b = array->rgsabound[0];
  *bound = upper ? static_cast<LONG>(static_cast<int64_t>(b.lLbound) + b.cElements - 1) : b.lLbound;
  return S_OK;
}

}  // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count) {
  if (type != VT_VARIANT) return nullptr;
  if (count > SIZE_MAX / sizeof(VARIANT)) return nullptr;
  auto* block = static_cast<char*>(std::calloc(1, kHeader + sizeof(SAFEARRAY)));
  if (block == nullptr) return nullptr;
  void* data = nullptr;
  if (count > 0) {
    // All-zero bytes are empty variants.
    data = std::calloc(count, sizeof(VARIANT));
    if (data == nullptr) {
      std::free(block);
      return nullptr;
    }
  }
  const DWORD storedType = type;
  std::memcpy(block + kHeader - sizeof storedType, &storedType, sizeof storedType);
  auto* array = reinterpret_cast<SAFEARRAY*>(block + kHeader);
  array->cDims = 1;
  array->fFeatures = FADF_HAVEVARTYPE | FADF_VARIANT;
  array->cbElements = sizeof(VARIANT);
  array->cLocks = 0;
  array->pvData = data;
  array->rgsabound[0] = {count, lowerBound};
  return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (array == nullptr) return S_OK;
  if (array->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  if (HoldsVariants(array)) {
    auto* elements = static_cast<VARIANT*>(array->pvData);
    for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) VariantClear(&elements[i]);
  }
  std::free(array->pvData);
  std::free(BlockOf(array));
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array == nullptr ? 0 : array->cDims; }

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type) {
  if (array == nullptr || type == nullptr) return E_INVALIDARG;
  if (array->fFeatures & FADF_HAVEVARTYPE) {
    DWORD stored;
    std::memcpy(&stored, BlockOf(array) + kHeader - sizeof stored, sizeof stored);
    *type = static_cast<VARTYPE>(stored);
    return S_OK;
  }
  if (array->fFeatures & FADF_VARIANT) {
    *type = VT_VARIANT;
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
  return GetBound(array, dimension, false, bound);
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
  return GetBound(array, dimension, true, bound);
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value) {
  VARIANT* element = nullptr;
  HRESULT hr = VariantSlot(array, indices, value, &element);
  if (Failed(hr)) return hr;
  auto* out = static_cast<VARIANT*>(value);
  VariantInit(out);
  return VariantCopy(out, element);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value) {
  VARIANT* element = nullptr;
  HRESULT hr = VariantSlot(array, indices, value, &element);
  if (Failed(hr)) return hr;
  return VariantCopy(element, static_cast<const VARIANT*>(value));
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (array == nullptr || data == nullptr) return E_INVALIDARG;
  ++array->cLocks;
  *data = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
  if (array == nullptr) return E_INVALIDARG;
  if (array->cLocks == 0) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
  if (array == nullptr || copy == nullptr) return E_INVALIDARG;
  *copy = nullptr;
  if (array->cDims != 1 || !HoldsVariants(array)) return DISP_E_BADVARTYPE;
  const SAFEARRAYBOUND& b = array->rgsabound[0];
  SAFEARRAY* out = SafeArrayCreateVector(VT_VARIANT, b.lLbound, b.cElements);
  if (out == nullptr) return E_OUTOFMEMORY;
  auto* from = static_cast<const VARIANT*>(array->pvData);
  auto* to = static_cast<VARIANT*>(out->pvData);
  for (ULONG i = 0; i < b.cElements; ++i) {
    HRESULT hr = VariantCopy(&to[i], &from[i]);
    if (Failed(hr)) {
      SafeArrayDestroy(out);
      return hr;
    }
  }
  *copy = out;
  return S_OK;
}

}  // namespace com
