#pragma once
// The host platform's external-component interfaces, as its maker publishes them:
// IInitDone and ILanguageExtender, which a component implements, and what the host's
// connection object offers (error log, property profile, event queue, status line).
// Every integer is 32-bit; the methods sit in these slot orders.
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/safearray.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace onec {

using com::BOOL;
using com::BSTR;
using com::HRESULT;
using com::IDispatch;
using com::LONG;
using com::SAFEARRAY;
using com::VARIANT;

struct IInitDone : com::IUnknown {
  static constexpr com::GUID kIid = com::MakeGuid("{AB634001-F13D-11D0-A459-004095E1DAEA}");
  virtual HRESULT COM_CALL Init(IDispatch* connection) = 0;
  virtual HRESULT COM_CALL Done() = 0;
  virtual HRESULT COM_CALL GetInfo(SAFEARRAY** info) = 0;

 protected:
  ~IInitDone() = default;
};

struct ILanguageExtender : com::IUnknown {
  static constexpr com::GUID kIid = com::MakeGuid("{AB634003-F13D-11D0-A459-004095E1DAEA}");
  virtual HRESULT COM_CALL RegisterExtensionAs(BSTR* name) = 0;
  virtual HRESULT COM_CALL GetNProps(LONG* count) = 0;
  virtual HRESULT COM_CALL FindProp(BSTR name, LONG* number) = 0;
  virtual HRESULT COM_CALL GetPropName(LONG number, LONG alias, BSTR* name) = 0;
  virtual HRESULT COM_CALL GetPropVal(LONG number, VARIANT* value) = 0;
  virtual HRESULT COM_CALL SetPropVal(LONG number, VARIANT* value) = 0;
  virtual HRESULT COM_CALL IsPropReadable(LONG number, BOOL* flag) = 0;
  virtual HRESULT COM_CALL IsPropWritable(LONG number, BOOL* flag) = 0;
  virtual HRESULT COM_CALL GetNMethods(LONG* count) = 0;
  virtual HRESULT COM_CALL FindMethod(BSTR name, LONG* number) = 0;
  virtual HRESULT COM_CALL GetMethodName(LONG number, LONG alias, BSTR* name) = 0;
  virtual HRESULT COM_CALL GetNParams(LONG number, LONG* count) = 0;
  virtual HRESULT COM_CALL GetParamDefValue(LONG number, LONG parameter, VARIANT* value) = 0;
  virtual HRESULT COM_CALL HasRetVal(LONG number, BOOL* flag) = 0;
  virtual HRESULT COM_CALL CallAsProc(LONG number, SAFEARRAY** parameters) = 0;
  virtual HRESULT COM_CALL CallAsFunc(LONG number, VARIANT* result, SAFEARRAY** parameters) = 0;

 protected:
  ~ILanguageExtender() = default;
};

// The host's settings store for a component, a property bag with a name of its own.
struct IPropertyProfile : com::IPropertyBag {
  static constexpr com::GUID kIid = com::MakeGuid("{AB634002-F13D-11D0-A459-004095E1DAEA}");
  virtual HRESULT COM_CALL RegisterProfileAs(BSTR name) = 0;

 protected:
  ~IPropertyProfile() = default;
};

struct IAsyncEvent : com::IUnknown {
  static constexpr com::GUID kIid = com::MakeGuid("{AB634004-F13D-11D0-A459-004095E1DAEA}");
  virtual HRESULT COM_CALL SetEventBufferDepth(LONG depth) = 0;
  virtual HRESULT COM_CALL GetEventBufferDepth(LONG* depth) = 0;
  virtual HRESULT COM_CALL ExternalEvent(BSTR source, BSTR message, BSTR data) = 0;
  virtual HRESULT COM_CALL CleanBuffer() = 0;

 protected:
  ~IAsyncEvent() = default;
};

struct IStatusLine : com::IUnknown {
  static constexpr com::GUID kIid = com::MakeGuid("{AB634005-F13D-11D0-A459-004095E1DAEA}");
  virtual HRESULT COM_CALL SetStatusLine(BSTR text) = 0;
  virtual HRESULT COM_CALL ResetStatusLine() = 0;

 protected:
  ~IStatusLine() = default;
};

using com::IErrorLog;

}  // namespace onec
