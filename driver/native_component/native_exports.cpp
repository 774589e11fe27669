// The Native component's module exports (native_exports.h) for its one class.
#include "driver/native_api/native_exports.h"
#include "driver/native_api/one_class_module.h"
#include "driver/native_component/native_addin.h"

// One class; the list would separate more names with "|". The platform calls this before
// any object (and so any memory manager) exists: the text is the module's own, never freed.
const native::WCHAR_T* GetClassNames() { return driver::native_component::kNativeClassName; }

long GetClassObject(const native::WCHAR_T* name, native::IComponentBase** object) {
  using driver::native_component::CNativeAddIn;
  using driver::native_component::kNativeClassName;
  const void* ownFunction = reinterpret_cast<const void*>(&GetClassObject);
  return driver::native_api::MakeTheOneObject<CNativeAddIn>(name, kNativeClassName, ownFunction, object);
}

long DestroyObject(native::IComponentBase** object) {
  return driver::native_api::DestroyTheOneObject<driver::native_component::CNativeAddIn>(object);
}

// The component uses none of the later platform services (messages, questions), so it asks
// for the first set: the platform then calls nothing beyond the interfaces declared here.
native::AppCapabilities SetPlatformCapabilities(const native::AppCapabilities) { return native::eAppCapabilities1; }

// Ports and sockets work the same inside the platform's process or in one of its own.
native::AttachType GetAttachType() { return native::eCanAttachAny; }
