/*
 * Turns the platform's Native API calls into operations of the display driver and its answers back
 * into platform variants. The platform resolves a name with FindMethod, then passes the number to
 * CallAsFunc or CallAsProc; both take the lock, keep exceptions inside and hand over to Run, which
 * checks the count and switches on the method. Failures are stored in the driver object, so
 * GetLastError reports what an earlier call left there. Settings arrive in two ways: as one XML
 * text with the call, or one by one through SetParameter into `classic_`, which Open and
 * DeviceTest then use.
 */
#include "driver/equipment/equipment_addin.h"

#include <string_view>

#include "driver/component/letter_case.h"
#include "driver/component/no_throw.h"
#include "driver/equipment/equipment_documents.h"
#include "driver/native_api/native_values.h"
#include "platform/serial_ports.h"
#include "platform/unicode_text.h"

namespace driver::equipment {
namespace {

using namespace native;
using platform::unicode::Utf16ToUtf8;
using platform::unicode::Utf8ToUtf16;

constexpr long kNativeComponentVersion = 2000;
constexpr std::u16string_view kExtensionName = u"VorlanCDEquipment";
constexpr const char* kDriverVersion = "1.0.1";

// The value is both the number FindMethod gives the platform and the index into kMethods, so a new
// method needs its enumerator and its table row at the same position. A forgotten row still
// compiles: the end of the array is then filled with empty names and a count of 0.
enum Method : long {
  kGetInterfaceRevision,
  kGetDescription,
  kGetLastError,
  kEquipmentParameters,
  kConnectEquipment,
  kDisconnectEquipment,
  kEquipmentTest,
  kEquipmentAutoSetup,
  kSetApplicationInformation,
  kGetAdditionalActions,
  kDoAdditionalAction,
  kGetLocalizationPattern,
  kSetLocalization,
  kGetVersionNumber,
  kGetParameters,
  kSetParameter,
  kOpen,
  kClose,
  kDeviceTest,
  kGetOutputParameters,
  kGetCustomerDisplayOptions,
  kStringOutputOnCustomerDisplay,
  kClearCustomerDisplay,
  kMethodCount,
};

// `parameters` is the exact count Run demands, output parameters included. `other` is used for
// finding a method only; GetMethodName does not give it out.
struct MethodName {
  std::u16string_view english, russian, other;  // `other`: a further name older libraries call
  long parameters;
};

// In the order of the enumeration: the published names and parameter counts.
constexpr MethodName kMethods[kMethodCount] = {
    {u"GetInterfaceRevision", u"ПолучитьРевизиюИнтерфейса", {}, 0},
    {u"GetDescription", u"ПолучитьОписание", {}, 1},
    {u"GetLastError", u"ПолучитьОшибку", {}, 1},
    {u"EquipmentParameters", u"ПараметрыОборудования", {}, 2},
    {u"ConnectEquipment", u"ПодключитьОборудование", {}, 3},
    {u"DisconnectEquipment", u"ОтключитьОборудование", {}, 1},
    {u"EquipmentTest", u"ТестированиеОборудования", {}, 4},
    {u"EquipmentAutoSetup", u"АвтонастройкаОборудования", {}, 5},
    {u"SetApplicationInformation", u"УстановитьИнформациюПриложения", {}, 1},
    {u"GetAdditionalActions", u"ПолучитьДополнительныеДействия", {}, 1},
    {u"DoAdditionalAction", u"ВыполнитьДополнительноеДействие", {}, 1},
    {u"GetLocalizationPattern", u"ПолучитьШаблонЛокализации", {}, 1},
    {u"SetLocalization", u"УстановитьЛокализацию", {}, 2},
    {u"GetVersionNumber", u"ПолучитьНомерВерсии", u"GetVersion", 0},
    {u"GetParameters", u"ПолучитьПараметры", {}, 1},
    {u"SetParameter", u"УстановитьПараметр", {}, 2},
    {u"Open", u"Подключить", {}, 1},
    {u"Close", u"Отключить", {}, 1},
    {u"DeviceTest", u"ТестУстройства", {}, 2},
    {u"GetOutputParameters", u"ПолучитьПараметрыВывода", {}, 3},
    {u"GetCustomerDisplayOptions", u"ПолучитьПараметрыДисплеяПокупателя", {}, 2},
    {u"StringOutputOnCustomerDisplay", u"ВывестиСтрокуНаДисплейПокупателя", {}, 2},
    {u"ClearCustomerDisplay", u"ОчиститьДисплейПокупателя", {}, 1},
};

// Names the build, not the machine: a 32-bit module on 64-bit Windows answers "Windows x86".
// _WIN64 has to be tested first, as 64-bit builds define _WIN32 too.
const char* SystemName() {
#if defined(_WIN32) && defined(_WIN64)
  return "Windows x64";
#elif defined(_WIN32)
  return "Windows x86";
#else
  return "Linux x86-64";
#endif
}

// When the port names cannot be had the list is empty, so the settings page is still built. A name
// such as \\.\COM10 is offered as COM10, four characters shorter.
std::vector<std::string> OfferedSerialPorts() {
  std::vector<std::string> names = platform::SerialPortNames().value_or(std::vector<std::string>{});
  // The Windows device prefix is the system's spelling, not the technician's.
  for (std::string& name : names)
    if (name.rfind("\\\\.\\", 0) == 0) name.erase(0, 4);
  return names;
}

}  // namespace

// One call from the platform: its parameters, read and written through the memory manager.
class CEquipmentAddIn::Call {
 public:
  // Keeps the pointers without owning them, for the length of one Run. Run has checked the method
  // number and the parameter count before, so the members index kMethods and `parameters_` without
  // tests of their own.
  Call(CEquipmentAddIn& addIn, long method, tVariant* result, tVariant* parameters)
      : addIn_(addIn), method_(method), result_(result), parameters_(parameters) {}

  // The parameter as text (UTF-8); false, with the failure, when it has none.
  bool Text(long index, std::string& text) {
    std::u16string unicode;
    if (!Unicode(index, unicode)) return false;
    text = Utf16ToUtf8(unicode);
    return true;
  }
  // The failure counts parameters from 1, as a person would: index 0 is reported as "Параметр 1".
  bool Unicode(long index, std::u16string& text) {
    if (native_api::NativeParameterUtf16(parameters_[index], text)) return true;
    return Refuse(ErrorCode::kParametersUnreadable,
                  "Параметр " + std::to_string(index + 1) + " метода " + Name() + " не является строкой");
  }
  // Refuse runs only when the text could not be stored, so a true answer leaves the last failure
  // untouched.
  bool PutText(long index, const std::string& text) {
    return addIn_.memory_.PutText(Utf8ToUtf16(text), &parameters_[index]) ||
           Refuse(ErrorCode::kParametersUnreadable, "Нет памяти для ответа метода " + Name());
  }
  // The old content is emptied before the new value is written; the other order would wipe the
  // value. `vt` goes with the value because the platform reads the union by it.
  void PutInteger(long index, int32_t value) {
    native_api::SetEmpty(&parameters_[index]);
    parameters_[index].lVal = value;
    parameters_[index].vt = VTYPE_I4;
  }
  void PutBoolean(long index, bool value) {
    native_api::SetEmpty(&parameters_[index]);
    parameters_[index].bVal = value;
    parameters_[index].vt = VTYPE_BOOL;
  }
  // The method's answer: true or false, with the last failure cleared on true.
  bool Answer(bool done) {
    // The return value is true even for `done == false`: it tells the platform that the call was
    // carried out, while the method's own false travels in `result_`. Returning false instead
    // would make the platform treat the call itself as failed.
    if (done) addIn_.driver_.Succeeded();
    result_->bVal = done;
    result_->vt = VTYPE_BOOL;
    return true;
  }
  // The method answers false with this failure.
  bool Refuse(ErrorCode code, std::string text) {
    // Only records the failure. The constant false lets it end a chain of conditions, whose
    // outcome then goes to Answer.
    addIn_.driver_.Fail(code, std::move(text));
    return false;
  }
  // The index differs between methods: the type is parameter 0 of EquipmentParameters and
  // EquipmentTest, but 1 of ConnectEquipment and, as a value, of SetParameter.
  bool CheckType(long index) {
    std::string type;
    if (!Text(index, type)) return false;
    return IsCustomerDisplayType(type) ||
           Refuse(ErrorCode::kNotSupported, "Тип оборудования «" + type + "» не поддерживается: драйвер работает с типом «" +
                                                kEquipmentTypeRussian + "»");
  }
  bool NotSupported() { return Refuse(ErrorCode::kNotSupported, "Метод " + Name() + " не поддерживается драйвером"); }
  tVariant* Result() { return result_; }

 private:
  // Failure texts carry the Russian name, whichever name the method was found by.
  std::string Name() const { return Utf16ToUtf8(kMethods[method_].russian); }

  CEquipmentAddIn& addIn_;
  long method_;
  tVariant* result_;
  tVariant* parameters_;
};

CEquipmentAddIn::CEquipmentAddIn(std::string settingsFile) : driver_(std::move(settingsFile)) {}

// Closes devices still held when the object goes without a call of Done.
CEquipmentAddIn::~CEquipmentAddIn() { driver_.DisconnectAll(); }

// The platform's connection object is not kept, as nothing here sends events or messages through
// it.
bool CEquipmentAddIn::Init(void*) { return true; }

// Has to come before the first call that returns a string: RegisterExtensionAs, GetMethodName and
// PutText take their memory from this manager.
bool CEquipmentAddIn::setMemManager(void* memoryManager) {
  const auto lock = lock_.Hold();
  return memory_.Use(memoryManager);
}

long CEquipmentAddIn::GetInfo() { return kNativeComponentVersion; }

void CEquipmentAddIn::Done() {
  const auto lock = lock_.Hold();
  // AnswerOr needs a value even here; the 0 is dropped.
  component::AnswerOr(0, [&] {
    driver_.DisconnectAll();
    return 0;
  });
}

bool CEquipmentAddIn::RegisterExtensionAs(WCHAR_T** name) {
  const auto lock = lock_.Hold();
  return component::AnswerOr(false, [&] {
    if (name == nullptr) return false;
    *name = memory_.Copy(kExtensionName);
    return *name != nullptr;
  });
}

// No properties: everything the library reads is a method's answer.
long CEquipmentAddIn::GetNProps() { return 0; }
long CEquipmentAddIn::FindProp(const WCHAR_T*) { return -1; }
const WCHAR_T* CEquipmentAddIn::GetPropName(long, long) { return nullptr; }
// The variant is emptied although the answer is false, so the caller does not read leftovers from
// it.
bool CEquipmentAddIn::GetPropVal(const long, tVariant* value) {
  if (value != nullptr) native_api::SetEmpty(value);
  return false;
}
bool CEquipmentAddIn::SetPropVal(const long, tVariant*) { return false; }
bool CEquipmentAddIn::IsPropReadable(const long) { return false; }
bool CEquipmentAddIn::IsPropWritable(const long) { return false; }

long CEquipmentAddIn::GetNMethods() { return kMethodCount; }

// Gives the index of the first row with a matching name, or -1, the interface's "not found". The
// returns inside the lambda are all `long`, because its type is deduced from them: a plain -1
// beside `return m` would not compile.
long CEquipmentAddIn::FindMethod(const WCHAR_T* name) {
  const auto lock = lock_.Hold();
  return component::AnswerOr(-1L, [&] {
    if (name == nullptr) return -1L;
    const std::u16string_view given(name);
    for (long m = 0; m < kMethodCount; ++m) {
      const MethodName& names = kMethods[m];
      if (component::SameNameIgnoringCase(given, names.english) || component::SameNameIgnoringCase(given, names.russian) ||
          (!names.other.empty() && component::SameNameIgnoringCase(given, names.other)))
        return m;
    }
    return -1L;
  });
}

// Alias 0 is the English name, 1 the Russian one; another alias or an unknown method gives null.
// The copy comes from the platform's memory manager and is the platform's to free.
const WCHAR_T* CEquipmentAddIn::GetMethodName(const long method, const long alias) {
  const auto lock = lock_.Hold();
  return component::AnswerOr<const WCHAR_T*>(nullptr, [&]() -> const WCHAR_T* {
    if (method < 0 || method >= kMethodCount || alias < 0 || alias > 1) return nullptr;
    return memory_.Copy(alias == 0 ? kMethods[method].english : kMethods[method].russian);
  });
}

// Takes no lock, since it reads the constant table only.
long CEquipmentAddIn::GetNParams(const long method) {
  return method >= 0 && method < kMethodCount ? kMethods[method].parameters : 0;
}

// No parameter has a default, which fits Run's demand for the full count.
bool CEquipmentAddIn::GetParamDefValue(const long, const long, tVariant* value) {
  if (value != nullptr) native_api::SetEmpty(value);
  return false;
}

bool CEquipmentAddIn::HasRetVal(const long method) { return method >= 0 && method < kMethodCount; }

bool CEquipmentAddIn::CallAsProc(const long method, tVariant* parameters, const long count) {
  // Called without a use for the answer: the work is the same, the answer is dropped.
  tVariant result;
  // Run may return without writing the result, for instance on a wrong count, and Free below still
  // reads it.
  native_api::SetEmpty(&result);
  const auto lock = lock_.Hold();
  return component::AnswerOr(false, [&] {
    const bool ran = Run(method, &result, parameters, count);
    // GetVersionNumber puts a string into the result itself; with the answer dropped, nobody else
    // would free it.
    memory_.Free(&result);
    return ran;
  });
}

bool CEquipmentAddIn::CallAsFunc(const long method, tVariant* result, tVariant* parameters, const long count) {
  const auto lock = lock_.Hold();
  return component::AnswerOr(false, [&] {
    if (result == nullptr) return false;
    // Gives the platform a defined empty value also when Run stops before it writes an answer.
    native_api::SetEmpty(result);
    return Run(method, result, parameters, count);
  });
}

void CEquipmentAddIn::SetLocale(const WCHAR_T*) {}

// Expects the lock to be held. False means that the call was not carried out; a method that ran
// and failed returns true with a false in `result`.
bool CEquipmentAddIn::Run(long method, tVariant* result, tVariant* parameters, long count) {
  if (method < 0 || method >= kMethodCount) return false;
  // The platform checks the count against GetNParams; a host that does not is refused.
  if (count != kMethods[method].parameters || (count > 0 && parameters == nullptr)) {
    driver_.Fail(ErrorCode::kParametersUnreadable, "Метод " + Utf16ToUtf8(kMethods[method].russian) +
                                                      ": ожидается параметров: " +
                                                      std::to_string(kMethods[method].parameters) + ", передано: " +
                                                      std::to_string(count));
    return false;
  }
  // From here on `method` is a valid index and the parameters below `count` exist.
  Call call(*this, method, result, parameters);
  switch (method) {
    case kGetInterfaceRevision:
      driver_.Succeeded();
      result->lVal = kInterfaceRevision;
      result->vt = VTYPE_I4;
      return true;

    case kGetLastError: {
      // Neither Succeeded nor Answer is used here, so reading the failure does not clear it and it
      // can be read again. The code is copied before PutText, because a PutText that fails
      // replaces the failure this reference points to.
      const EquipmentFailure& failure = driver_.LastFailure();
      result->lVal = static_cast<int32_t>(failure.code);
      result->vt = VTYPE_I4;
      return call.PutText(0, failure.text) || (result->vt = VTYPE_EMPTY, false);
    }

    case kGetVersionNumber:
      driver_.Succeeded();
      // The text is the method's result, not a parameter, so it goes past Call, whose PutText
      // writes to parameters.
      return memory_.PutText(Utf8ToUtf16(kDriverVersion), result);

    case kGetDescription:
      return call.Answer(call.PutText(0, DriverDescriptionXml({SystemName(), kDriverVersion})));

    case kEquipmentParameters:
      return call.Answer(call.CheckType(0) && call.PutText(1, SettingsPageXml(OfferedSerialPorts())));

    case kGetParameters:
      return call.Answer(call.PutText(0, SettingsPageXml(OfferedSerialPorts())));

    case kConnectEquipment: {
      ConnectionSettings settings;
      std::string xml, error, id;
      // Parameter 0 is the output for the device ID; the inputs start at 1.
      if (!call.CheckType(1) || !call.Text(2, xml)) return call.Answer(false);
      if (!ReadConnectionParameters(xml, settings, error))
        return call.Answer(call.Refuse(ErrorCode::kParametersUnreadable, error));
      // Set only once the settings are read: unreadable XML leaves the choice of
      // DoAdditionalAction as it was.
      classicNewer_ = false;
      return call.Answer(driver_.Connect(settings, id) && call.PutText(0, id));
    }

    case kOpen: {
      std::string id;
      // `classic_` keeps its values after the call, so another Open without new SetParameter calls
      // uses the same settings.
      classicNewer_ = false;
      return call.Answer(driver_.Connect(classic_, id) && call.PutText(0, id));
    }

    // Both method families share one set of devices, so either name closes an ID from Open or
    // ConnectEquipment.
    case kDisconnectEquipment:
    case kClose: {
      std::string id;
      return call.Answer(call.Text(0, id) && driver_.Disconnect(id));
    }

    case kEquipmentTest: {
      ConnectionSettings settings;
      std::string xml, error, description;
      if (!call.CheckType(0) || !call.Text(1, xml)) return call.Answer(false);
      // Written before the XML is read, so that this output has a value also when the settings are
      // refused.
      call.PutBoolean(3, false);
      if (!ReadConnectionParameters(xml, settings, error)) {
        // The reason goes to two places: the last failure, and the description the technician
        // sees.
        call.Refuse(ErrorCode::kParametersUnreadable, error);
        call.PutText(2, "Тест не пройден: " + error);
        return call.Answer(false);
      }
      classicNewer_ = false;
      const bool passed = driver_.Test(settings, description);
      // The description is stored first, since it is needed after a failed test too; with `passed`
      // in front, && would skip it.
      return call.Answer(call.PutText(2, description) && passed);
    }

    case kDeviceTest: {
      std::string description;
      call.PutBoolean(1, false);
      classicNewer_ = false;
      const bool passed = driver_.Test(classic_, description);
      return call.Answer(call.PutText(0, description) && passed);
    }

    case kSetParameter: {
      std::string name, value, error;
      if (!call.Text(0, name) || !call.Text(1, value)) return call.Answer(false);
      // Set before the value is looked at, so even a refused parameter makes the next action use
      // `classic_`.
      classicNewer_ = true;
      // The type is checked but not stored. Unlike method names, parameter names are compared here
      // with exact letter case.
      if (name == "EquipmentType" || name == "ТипОборудования") return call.Answer(call.CheckType(1));
      if (!SetConnectionParameter(classic_, name, value, error))
        return call.Answer(call.Refuse(ErrorCode::kParametersUnreadable, error));
      return call.Answer(true);
    }

    case kGetAdditionalActions:
      return call.Answer(call.PutText(0, AdditionalActionsXml()));

    case kDoAdditionalAction: {
      std::string action;
      if (!call.Text(0, action)) return call.Answer(false);
      // After SetParameter the action gets `classic_`; after SetParameter and then Open the flag
      // is false again, and null leaves the choice of the display to the driver.
      return call.Answer(driver_.DoAction(action, classicNewer_ ? &classic_ : nullptr));
    }

    case kSetApplicationInformation: {
      std::string xml, error;
      if (!call.Text(0, xml)) return call.Answer(false);
      // The XML is only checked; nothing from it is kept.
      if (!CheckXml(xml, error))
        return call.Answer(call.Refuse(ErrorCode::kParametersUnreadable, "Сведения о приложении не прочитаны: " + error));
      return call.Answer(true);
    }

    case kGetOutputParameters: {
      std::string id;
      // For an unknown ID the two sizes stay unwritten and the failure comes from Knows.
      if (!call.Text(0, id) || !driver_.Knows(id)) return call.Answer(false);
      call.PutInteger(1, kColumns);
      call.PutInteger(2, kRows);
      return call.Answer(true);
    }

    case kGetCustomerDisplayOptions: {
      std::string id;
      return call.Answer(call.Text(0, id) && driver_.Knows(id) && call.PutText(1, CustomerDisplayOptionsXml()));
    }

    case kStringOutputOnCustomerDisplay: {
      std::string id;
      std::u16string text;
      // The text stays UTF-16, as Show takes it, while the ID is converted to UTF-8.
      return call.Answer(call.Text(0, id) && call.Unicode(1, text) && driver_.Show(id, text));
    }

    case kClearCustomerDisplay: {
      std::string id;
      return call.Answer(call.Text(0, id) && driver_.Clear(id));
    }

    // These stay in the table so that the library finds them and gets false with a reason, not a
    // missing method.
    case kEquipmentAutoSetup:
    case kGetLocalizationPattern:
    case kSetLocalization:
      return call.Answer(call.NotSupported());
  }
  // Each enumerator above returns in its case; a method added to the table alone would end here,
  // with no failure recorded.
  return false;
}

}  // namespace driver::equipment
