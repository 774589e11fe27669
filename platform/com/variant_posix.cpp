#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/safearray.h"
#include "platform/com/value_text.h"
#include "platform/com/variant.h"

namespace com {
namespace {

// The text of a value of one of the types a host passes; `value` points at its storage.
HRESULT TextOfValue(VARTYPE type, const void* value, std::u16string& out) {
  if (type == VT_BSTR) {
    out = BstrView(*static_cast<const BSTR*>(value));
    return S_OK;
  }
  return ValueText(type, value, out);
}

}  // namespace

void VariantInit(VARIANT* v) {
  if (v == nullptr) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->record = {};
}

HRESULT VariantClear(VARIANT* v) {
  if (v == nullptr) return E_INVALIDARG;
  if ((v->vt & VT_BYREF) == 0) {
    if (v->vt & VT_ARRAY) {
      HRESULT hr = SafeArrayDestroy(v->parray);
      if (Failed(hr)) return hr;
    } else if (v->vt == VT_BSTR) {
      SysFreeString(v->bstrVal);
    } else if (v->vt == VT_UNKNOWN && v->punkVal != nullptr) {
      v->punkVal->Release();
    } else if (v->vt == VT_DISPATCH && v->pdispVal != nullptr) {
      v->pdispVal->Release();
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  if (dest == src) return S_OK;
  VARIANT copy = *src;
  if ((src->vt & VT_BYREF) == 0) {
    if (src->vt & VT_ARRAY) {
      if (src->parray != nullptr) {
        HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
        if (Failed(hr)) return hr;
      }
    } else if (src->vt == VT_BSTR) {
      if (src->bstrVal != nullptr) {
        copy.bstrVal = AllocBstr(BstrView(src->bstrVal));
        if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
      }
    } else if (src->vt == VT_UNKNOWN && src->punkVal != nullptr) {
      src->punkVal->AddRef();
    } else if (src->vt == VT_DISPATCH && src->pdispVal != nullptr) {
      src->pdispVal->AddRef();
    }
  }
  HRESULT hr = VariantClear(dest);
  if (Failed(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT, VARTYPE type) {
  if (dest == nullptr || src == nullptr) return E_POINTER;
  if (type != VT_BSTR) return DISP_E_BADVARTYPE;
  VARTYPE from = src->vt;
  const void* value = &src->llVal;
  if (from & VT_BYREF) {
    from = static_cast<VARTYPE>(from & ~VT_BYREF);
    value = src->byref;
    if (value == nullptr) return E_INVALIDARG;
  }
  if (from & VT_ARRAY) return DISP_E_TYPEMISMATCH;
  std::u16string text;
  HRESULT hr = TextOfValue(from, value, text);
  if (Failed(hr)) return hr;
  BSTR converted = AllocBstr(text);
  if (converted == nullptr) return E_OUTOFMEMORY;
  // The source is read completely before the destination (perhaps the same) is cleared.
  hr = VariantClear(dest);
  if (Failed(hr)) {
    SysFreeString(converted);
    return hr;
  }
  dest->vt = VT_BSTR;
  dest->bstrVal = converted;
  return S_OK;
}

}  // namespace com
