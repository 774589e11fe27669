// The equipment driver's module exports (native_exports.h) for its one class.
#include <new>
#include <string>
#include <string_view>

#include "driver/component/settings_source.h"
#include "driver/equipment/equipment_addin.h"
#include "driver/native_api/native_exports.h"

// The platform calls this before any object (and so any memory manager) exists: the text is
// the module's own, never freed.
const native::WCHAR_T* GetClassNames() { return driver::equipment::kEquipmentClassName; }

long GetClassObject(const native::WCHAR_T* name, native::IComponentBase** object) {
  try {
    if (object == nullptr) return 0;
    *object = nullptr;
    if (name == nullptr || std::u16string_view(name) != driver::equipment::kEquipmentClassName) return 0;
    // The INI way finds settings.ini as the Native component finds its own: beside this
    // module (the address of one of its own functions names it), else the installed one.
    const std::string settings = driver::component::ModuleStartSettingsPath(reinterpret_cast<const void*>(&GetClassObject));
    *object = new (std::nothrow) driver::equipment::CEquipmentAddIn(settings);
    return *object != nullptr ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

long DestroyObject(native::IComponentBase** object) {
  if (object == nullptr || *object == nullptr) return -1;
  delete static_cast<driver::equipment::CEquipmentAddIn*>(*object);
  *object = nullptr;
  return 0;
}

// The driver answers through its methods only: the first set of platform services suffices.
native::AppCapabilities SetPlatformCapabilities(const native::AppCapabilities) { return native::eAppCapabilities1; }

native::AttachType GetAttachType() { return native::eCanAttachAny; }
