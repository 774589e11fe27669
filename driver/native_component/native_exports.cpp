// The Native component's module exports (native_exports.h) for its one class.
#include <new>
#include <string>
#include <string_view>

#include "driver/component/settings_source.h"
#include "driver/native_api/native_exports.h"
#include "driver/native_component/native_addin.h"

// One class; the list would separate more names with "|". The platform calls this before
// any object (and so any memory manager) exists: the text is the module's own, never freed.
const native::WCHAR_T* GetClassNames() { return driver::native_component::kNativeClassName; }

long GetClassObject(const native::WCHAR_T* name, native::IComponentBase** object) {
  try {
    if (object == nullptr) return 0;
    *object = nullptr;
    if (name == nullptr || std::u16string_view(name) != driver::native_component::kNativeClassName) return 0;
    // settings.ini beside this module (the address of one of its own functions names it).
    const std::string settings = driver::component::ModuleStartSettingsPath(reinterpret_cast<const void*>(&GetClassObject));
    *object = new (std::nothrow) driver::native_component::CNativeAddIn(settings);
    return *object != nullptr ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

long DestroyObject(native::IComponentBase** object) {
  if (object == nullptr || *object == nullptr) return -1;
  // Only objects of GetClassObject come back here, and they are all of the one class.
  delete static_cast<driver::native_component::CNativeAddIn*>(*object);
  *object = nullptr;
  return 0;
}

// The component uses none of the later platform services (messages, questions), so it asks
// for the first set: the platform then calls nothing beyond the interfaces declared here.
native::AppCapabilities SetPlatformCapabilities(const native::AppCapabilities) { return native::eAppCapabilities1; }

// Ports and sockets work the same inside the platform's process or in one of its own.
native::AttachType GetAttachType() { return native::eCanAttachAny; }
