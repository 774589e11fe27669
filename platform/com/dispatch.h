#pragma once
// IDispatch, declared as far as a host's connection object needs it: the component only
// asks it for other interfaces, so type information stays opaque.
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace com {

struct ITypeInfo;  // never used through its methods here

struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT(COM_CALL* pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

struct IDispatch : IUnknown {
  static constexpr GUID kIid = MakeGuid("{00020400-0000-0000-C000-000000000046}");
  virtual HRESULT COM_CALL GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT COM_CALL GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
  virtual HRESULT COM_CALL GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
  virtual HRESULT COM_CALL Invoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* exception, UINT* argumentError) = 0;

 protected:
  ~IDispatch() = default;
};

struct IErrorLog : IUnknown {
  static constexpr GUID kIid = MakeGuid("{3127CA40-446E-11CE-8135-00AA004BB851}");
  virtual HRESULT COM_CALL AddError(LPCOLESTR property, EXCEPINFO* info) = 0;

 protected:
  ~IErrorLog() = default;
};

struct IPropertyBag : IUnknown {
  static constexpr GUID kIid = MakeGuid("{55272A00-42CB-11CE-8135-00AA004BB851}");
  virtual HRESULT COM_CALL Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
  virtual HRESULT COM_CALL Write(LPCOLESTR name, VARIANT* value) = 0;

 protected:
  ~IPropertyBag() = default;
};

}  // namespace com
