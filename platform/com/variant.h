#pragma once
// VARIANT as Windows lays it out: the 16-bit type tag at offset 0, the value at offset 8;
// 24 bytes on a 64-bit build, 16 on a 32-bit one.
#include "platform/com/bstr.h"
#include "platform/com/types.h"

namespace com {

struct IUnknown;
struct IDispatch;
struct SAFEARRAY;

enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  // Two pointers wide at most (a record), eight bytes at least.
  struct Record {
    void* pvRecord;
    void* pRecInfo;
  };
  union alignas(8) {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    double date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    int8_t cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    void* byref;
    Record record;
  };
};
using VARIANTARG = VARIANT;

static_assert(sizeof(VARIANT) == (sizeof(void*) == 8 ? 24 : 16));

void VariantInit(VARIANT* v);
// Frees what the variant owns (text, interface reference, array) and leaves it empty.
HRESULT VariantClear(VARIANT* v);
// A deep copy: texts are copied, interfaces get a reference, arrays of variants are copied.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Only to VT_BSTR, from the types a host passes: integers, reals, booleans and dates as a
// Windows with Russian regional settings writes them (value_text.h; the Windows build has the
// system's conversion, in the user's regional settings), a text (copied) and empty (empty
// text); by-reference forms of those are followed. Anything else, null included, fails with
// DISP_E_TYPEMISMATCH, another target with DISP_E_BADVARTYPE. `dest` may be `src`.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE type);

// Owns one variant and clears it.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&v_); }
  VARIANT* Get() { return &v_; }
  const VARIANT* Get() const { return &v_; }
  VARIANT* operator->() { return &v_; }
  const VARIANT* operator->() const { return &v_; }

 private:
  VARIANT v_;
};

}  // namespace com
