#pragma once
// CAddIn: the host platform's external component. It implements IInitDone and
// ILanguageExtender, offers the property GetVersion and the function SentText, and owns
// a display table of its own, loaded when the host initialises the object. The host may
// call one object from several threads at once (the class is registered "both"): a call
// that touches the object's table or the host's interfaces holds the object's lock, and
// none holds it while it calls the host.
#include <atomic>

#include "driver/com_component/onec.h"
#include "driver/component/component_object.h"

namespace driver::com_component {

// Objects and server locks alive in this module, for DllCanUnloadNow.
class CAddInModule {
 public:
  static void ObjectCreated();
  static void ObjectDestroyed();
  static void Lock();
  static void Unlock();
  static bool CanUnload();
};

class CAddIn final : public onec::IInitDone, public onec::ILanguageExtender {
 public:
  // A new object answering `riid`; when `outer` is given the object is aggregated and
  // only IUnknown may be asked for (its own, non-delegating one).
  static com::HRESULT Create(com::IUnknown* outer, com::REFIID riid, void** object);

  // IUnknown: delegates to the controlling object.
  com::HRESULT COM_CALL QueryInterface(com::REFIID riid, void** object) override;
  com::ULONG COM_CALL AddRef() override;
  com::ULONG COM_CALL Release() override;

  // IInitDone
  com::HRESULT COM_CALL Init(com::IDispatch* connection) override;
  com::HRESULT COM_CALL Done() override;
  com::HRESULT COM_CALL GetInfo(com::SAFEARRAY** info) override;

  // ILanguageExtender
  com::HRESULT COM_CALL RegisterExtensionAs(com::BSTR* name) override;
  com::HRESULT COM_CALL GetNProps(com::LONG* count) override;
  com::HRESULT COM_CALL FindProp(com::BSTR name, com::LONG* number) override;
  com::HRESULT COM_CALL GetPropName(com::LONG number, com::LONG alias, com::BSTR* name) override;
  com::HRESULT COM_CALL GetPropVal(com::LONG number, com::VARIANT* value) override;
  com::HRESULT COM_CALL SetPropVal(com::LONG number, com::VARIANT* value) override;
  com::HRESULT COM_CALL IsPropReadable(com::LONG number, com::BOOL* flag) override;
  com::HRESULT COM_CALL IsPropWritable(com::LONG number, com::BOOL* flag) override;
  com::HRESULT COM_CALL GetNMethods(com::LONG* count) override;
  com::HRESULT COM_CALL FindMethod(com::BSTR name, com::LONG* number) override;
  com::HRESULT COM_CALL GetMethodName(com::LONG number, com::LONG alias, com::BSTR* name) override;
  com::HRESULT COM_CALL GetNParams(com::LONG number, com::LONG* count) override;
  com::HRESULT COM_CALL GetParamDefValue(com::LONG number, com::LONG parameter, com::VARIANT* value) override;
  com::HRESULT COM_CALL HasRetVal(com::LONG number, com::BOOL* flag) override;
  com::HRESULT COM_CALL CallAsProc(com::LONG number, com::SAFEARRAY** parameters) override;
  com::HRESULT COM_CALL CallAsFunc(com::LONG number, com::VARIANT* result, com::SAFEARRAY** parameters) override;

 private:
  // The object's own IUnknown: it holds the reference count and knows the interfaces.
  struct Inner final : com::IUnknown {
    explicit Inner(CAddIn& self) : self(self) {}
    com::HRESULT COM_CALL QueryInterface(com::REFIID riid, void** object) override;
    com::ULONG COM_CALL AddRef() override;
    com::ULONG COM_CALL Release() override;
    CAddIn& self;
  };

  // What Init obtains from the host's connection.
  struct HostInterfaces {
    com::ComPtr<onec::IErrorLog> errorLog;
    com::ComPtr<onec::IPropertyProfile> profile;
    com::ComPtr<onec::IStatusLine> statusLine;
    com::ComPtr<onec::IAsyncEvent> eventQueue;
    // In the order Done releases them.
    void Release();
  };

  explicit CAddIn(com::IUnknown* outer);
  ~CAddIn();

  Inner inner_{*this};
  com::IUnknown* controlling_;  // the aggregating object, or inner_
  std::atomic<com::ULONG> references_{0};
  component::ComponentObject object_;  // the table; its lock also guards host_
  HostInterfaces host_;
};

// The class factory of CAddIn, one per module. References held by callers count as
// server locks, so the module stays while a host keeps the factory.
class CAddInFactory final : public com::IClassFactory {
 public:
  static CAddInFactory& Instance();
  com::HRESULT COM_CALL QueryInterface(com::REFIID riid, void** object) override;
  com::ULONG COM_CALL AddRef() override;
  com::ULONG COM_CALL Release() override;
  com::HRESULT COM_CALL CreateInstance(com::IUnknown* outer, com::REFIID riid, void** object) override;
  com::HRESULT COM_CALL LockServer(com::BOOL lock) override;
};

}  // namespace driver::com_component
