#pragma once
// CEquipmentAddIn: the customer-display driver of 1C's equipment library, a Native API
// component object with the methods of the library's driver requirements (the common ones,
// the classic ones of older libraries, and the customer display's), each by its English and
// its Russian name, found in any letter case. One object serves every display of a
// workplace. Every string it hands to the platform comes from the platform's memory manager;
// no exception leaves it; each call from the platform holds the object's lock.
#include <string>

#include "driver/component/object_lock.h"
#include "driver/equipment/connection_settings.h"
#include "driver/equipment/customer_display_driver.h"
#include "driver/native_api/native_api.h"
#include "driver/native_api/native_memory.h"

namespace driver::equipment {

// The one class, as GetClassNames gives it: the library attaches the module under the
// ProgID's second part and creates AddIn.VorlanCDEquipment.VorlanCDEquipment.
inline constexpr char16_t kEquipmentClassName[] = u"VorlanCDEquipment";

class CEquipmentAddIn final : public native::IComponentBase {
 public:
  // `settingsFile`: the settings.ini of the INI way when a device names none.
  explicit CEquipmentAddIn(std::string settingsFile);
  ~CEquipmentAddIn();
  CEquipmentAddIn(const CEquipmentAddIn&) = delete;
  CEquipmentAddIn& operator=(const CEquipmentAddIn&) = delete;
  NATIVE_API_DELETING_DESTRUCTOR(CEquipmentAddIn)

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
  class Call;
  bool Run(long method, native::tVariant* result, native::tVariant* parameters, long count);

  component::ObjectLock lock_;
  native_api::NativeMemory memory_;
  CustomerDisplayDriver driver_;
  // The classic family's parameters, set one by one before Open, DeviceTest and actions.
  ConnectionSettings classic_;
  bool classicNewer_ = false;  // set since the last test or connection
};

}  // namespace driver::equipment
