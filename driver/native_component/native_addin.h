#pragma once
// CNativeAddIn: the driver as a 1C Native API component object. It offers what the COM
// component offers (the function SentText and the read-only property GetVersion, with their
// English and Russian names) and the read-write property SettingsFile, the settings.ini its
// display table is loaded from. Every string it hands to the platform comes from the
// platform's memory manager; no exception leaves it; failures are answers, never AddError.
// The platform may call one object from several threads at once: a call that touches the
// object's state holds its lock, and none holds it while it calls the platform.
#include <string>

#include "driver/component/component_object.h"
#include "driver/native_api/native_api.h"
#include "driver/native_api/native_memory.h"

namespace driver::native_component {

// The one class of the module, as GetClassNames gives it: a script creates the object
// with New("AddIn.<name given when attaching>.VorlanDCComSrv").
inline constexpr char16_t kNativeClassName[] = u"VorlanDCComSrv";
// The component version GetInfo reports (Native API components report 2000).
inline constexpr long kNativeComponentVersion = 2000;

class CNativeAddIn final : public native::IComponentBase {
 public:
  // `settingsPath`: the settings file Init loads and the property shows until it is set.
  explicit CNativeAddIn(std::string settingsPath);
  ~CNativeAddIn();
  CNativeAddIn(const CNativeAddIn&) = delete;
  CNativeAddIn& operator=(const CNativeAddIn&) = delete;
  NATIVE_API_DELETING_DESTRUCTOR(CNativeAddIn)

  // IInitDoneBase
  bool NATIVE_API_CALL Init(void* connection) override;
  bool NATIVE_API_CALL setMemManager(void* memoryManager) override;
  long NATIVE_API_CALL GetInfo() override;
  void NATIVE_API_CALL Done() override;

  // ILanguageExtenderBase
  bool NATIVE_API_CALL RegisterExtensionAs(native::WCHAR_T** name) override;
  long NATIVE_API_CALL GetNProps() override;
  long NATIVE_API_CALL FindProp(const native::WCHAR_T* name) override;
  const native::WCHAR_T* NATIVE_API_CALL GetPropName(long property, long alias) override;
  bool NATIVE_API_CALL GetPropVal(const long property, native::tVariant* value) override;
  bool NATIVE_API_CALL SetPropVal(const long property, native::tVariant* value) override;
  bool NATIVE_API_CALL IsPropReadable(const long property) override;
  bool NATIVE_API_CALL IsPropWritable(const long property) override;
  long NATIVE_API_CALL GetNMethods() override;
  long NATIVE_API_CALL FindMethod(const native::WCHAR_T* name) override;
  const native::WCHAR_T* NATIVE_API_CALL GetMethodName(const long method, const long alias) override;
  long NATIVE_API_CALL GetNParams(const long method) override;
  bool NATIVE_API_CALL GetParamDefValue(const long method, const long parameter, native::tVariant* value) override;
  bool NATIVE_API_CALL HasRetVal(const long method) override;
  bool NATIVE_API_CALL CallAsProc(const long method, native::tVariant* parameters, const long count) override;
  bool NATIVE_API_CALL CallAsFunc(const long method, native::tVariant* result, native::tVariant* parameters,
                                  const long count) override;

  // LocaleBase
  void NATIVE_API_CALL SetLocale(const native::WCHAR_T* locale) override;

 private:
  bool SetSettingsFile(const native::tVariant& value);

  // The memory manager, as setMemManager gave it: read under the lock, used without it.
  native_api::NativeMemory Memory() const;

  component::ComponentObject object_;  // the table; its lock also guards everything below
  native_api::NativeMemory memory_;
  void* connection_ = nullptr;  // kept, never called: the component reports nothing
  std::string settingsPath_;
};

}  // namespace driver::native_component
