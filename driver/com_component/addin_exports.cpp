// The module's COM server entry points.
#include <string>

#include "driver/com_component/addin.h"
#include "driver/com_component/addin_registration.h"
#include "driver/component/addin_identity.h"
#include "driver/component/export_linkage.h"
#include "driver/component/no_throw.h"
#include "platform/com/server_module.h"

VORLAN_EXPORT com::HRESULT VORLAN_CALL DllRegisterServer();
VORLAN_EXPORT com::HRESULT VORLAN_CALL DllUnregisterServer();
VORLAN_EXPORT com::HRESULT VORLAN_CALL DllGetClassObject(com::REFCLSID clsid, com::REFIID riid, void** object);
VORLAN_EXPORT com::HRESULT VORLAN_CALL DllCanUnloadNow();

com::HRESULT VORLAN_CALL DllRegisterServer() {
  return driver::component::HresultOf([] {
    std::string error;
    return driver::com_component::RegisterAddIn(com::ServerModulePath(reinterpret_cast<const void*>(&DllRegisterServer)), error);
  });
}

com::HRESULT VORLAN_CALL DllUnregisterServer() {
  return driver::component::HresultOf([] {
    std::string error;
    return driver::com_component::UnregisterAddIn(error);
  });
}

com::HRESULT VORLAN_CALL DllGetClassObject(com::REFCLSID clsid, com::REFIID riid, void** object) {
  if (object == nullptr) return com::E_POINTER;
  *object = nullptr;
  if (!(clsid == driver::component::CLSID_AddIn)) return com::CLASS_E_CLASSNOTAVAILABLE;
  return driver::component::HresultOf([&] { return driver::com_component::CAddInFactory::Instance().QueryInterface(riid, object); });
}

com::HRESULT VORLAN_CALL DllCanUnloadNow() {
  return driver::component::HresultOf([] { return driver::com_component::CAddInModule::CanUnload() ? com::S_OK : com::S_FALSE; });
}
