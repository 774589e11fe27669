// The equipment driver's module exports (native_exports.h) for its one class.
#include "driver/equipment/equipment_addin.h"
#include "driver/native_api/native_exports.h"
#include "driver/native_api/one_class_module.h"

// The platform calls this before any object (and so any memory manager) exists: the text is
// the module's own, never freed.
const native::WCHAR_T* GetClassNames() { return driver::equipment::kEquipmentClassName; }

long GetClassObject(const native::WCHAR_T* name, native::IComponentBase** object) {
  using driver::equipment::CEquipmentAddIn;
  using driver::equipment::kEquipmentClassName;
  const void* ownFunction = reinterpret_cast<const void*>(&GetClassObject);
  return driver::native_api::MakeTheOneObject<CEquipmentAddIn>(name, kEquipmentClassName, ownFunction, object);
}

long DestroyObject(native::IComponentBase** object) {
  return driver::native_api::DestroyTheOneObject<driver::equipment::CEquipmentAddIn>(object);
}

// The driver answers through its methods only: the first set of platform services suffices.
native::AppCapabilities SetPlatformCapabilities(const native::AppCapabilities) { return native::eAppCapabilities1; }

native::AttachType GetAttachType() { return native::eCanAttachAny; }
