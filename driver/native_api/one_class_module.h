#pragma once
// What GetClassObject and DestroyObject (native_exports.h) do in a Native module of one class:
// the object made for that one class name, with the settings file the module finds for itself
// (beside the module, else the installed driver's: component::ModuleStartSettingsPath), and
// deleted again. The platform calls both across the module's edge, so nothing is thrown.
#include <new>
#include <string>
#include <string_view>

#include "driver/component/settings_source.h"
#include "driver/native_api/native_api.h"

namespace driver::native_api {

// 1 with a new AddIn in *object when `name` is `className`; 0, with *object null, otherwise.
// `ownFunction` is a function of the module, whose address names the module's file.
template <class AddIn>
long MakeTheOneObject(const native::WCHAR_T* name, const native::WCHAR_T* className, const void* ownFunction,
                      native::IComponentBase** object) {
  try {
    if (object == nullptr) return 0;
    *object = nullptr;
    if (name == nullptr || std::u16string_view(name) != className) return 0;
    *object = new (std::nothrow) AddIn(component::ModuleStartSettingsPath(ownFunction));
    return *object != nullptr ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// Only objects of MakeTheOneObject come back here, and they are all of the one class.
template <class AddIn>
long DestroyTheOneObject(native::IComponentBase** object) {
  if (object == nullptr || *object == nullptr) return -1;
  delete static_cast<AddIn*>(*object);
  *object = nullptr;
  return 0;
}

}  // namespace driver::native_api
