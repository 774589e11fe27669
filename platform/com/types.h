#pragma once
// The COM base types, laid out as on Windows of the same pointer width so that a host
// following the COM rules can call us. Windows' LONG is 32-bit even where C++ long is not.
#include <cstdint>

#ifdef _WIN32
#define COM_CALL __stdcall
#else
#define COM_CALL
#endif

namespace com {

using BYTE = uint8_t;
using WORD = uint16_t;
using USHORT = uint16_t;
using SHORT = int16_t;
using LONG = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using INT = int32_t;
using UINT = uint32_t;
using BOOL = int32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using HRESULT = int32_t;
using SCODE = int32_t;
using LCID = uint32_t;
using DISPID = int32_t;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr HRESULT MakeFailure(uint32_t code) { return static_cast<HRESULT>(code); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeFailure(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeFailure(0x80004002);
constexpr HRESULT E_POINTER = MakeFailure(0x80004003);
constexpr HRESULT E_FAIL = MakeFailure(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeFailure(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = MakeFailure(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeFailure(0x80070057);
constexpr HRESULT DISP_E_BADVARTYPE = MakeFailure(0x80020008);
constexpr HRESULT DISP_E_OVERFLOW = MakeFailure(0x8002000A);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeFailure(0x80020005);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeFailure(0x8002000E);
constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeFailure(0x8002000D);
constexpr HRESULT DISP_E_BADINDEX = MakeFailure(0x8002000B);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeFailure(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeFailure(0x80040111);
constexpr HRESULT REGDB_E_READREGDB = MakeFailure(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = MakeFailure(0x80040151);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeFailure(0x80040154);
constexpr HRESULT CO_E_CLASSSTRING = MakeFailure(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = MakeFailure(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = MakeFailure(0x800401F9);
constexpr HRESULT SELFREG_E_TYPELIB = MakeFailure(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = MakeFailure(0x80040201);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

// Class contexts: only in-process servers exist here.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

static_assert(sizeof(LONG) == 4 && sizeof(ULONG) == 4 && sizeof(BOOL) == 4 && sizeof(HRESULT) == 4);
static_assert(sizeof(VARIANT_BOOL) == 2 && sizeof(OLECHAR) == 2);

}  // namespace com
