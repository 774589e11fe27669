#include "sim/onec-host/native_session.h"

#include <cstring>
#include <limits>

#include "platform/unicode_text.h"
#include "sim/onec-host/key_value.h"

namespace onec_host {
namespace {

using namespace native_abi;
using platform::unicode::Utf16ToUtf8;
using platform::unicode::Utf8ToUtf16;

// The capability set a current platform announces.
constexpr int kPlatformCapabilities = 3;

// Calls of the language extension base.
template <typename Result, typename... Args>
Result Extender(void* object, LanguageExtenderSlot slot, Args... args) {
  return Call<Result>(object, kLanguageExtender, slot, args...);
}

}  // namespace

NativeSession::~NativeSession() {
  std::string ignored;
  if (object_ != nullptr) Finish(false, ignored);
}

bool NativeSession::Start(const std::string& modulePath, std::string& error) {
  if (!module_.Open(modulePath, error)) return false;
  auto getClassNames = reinterpret_cast<GetClassNamesFunction>(module_.Symbol("GetClassNames"));
  auto getClassObject = reinterpret_cast<GetClassObjectFunction>(module_.Symbol("GetClassObject"));
  destroyObject_ = reinterpret_cast<DestroyObjectFunction>(module_.Symbol("DestroyObject"));
  auto setCapabilities = reinterpret_cast<SetPlatformCapabilitiesFunction>(module_.Symbol("SetPlatformCapabilities"));
  auto getAttachType = reinterpret_cast<GetAttachTypeFunction>(module_.Symbol("GetAttachType"));
  const struct {
    const char* name;
    bool found;
  } exports[] = {{"GetClassNames", getClassNames != nullptr},
                 {"GetClassObject", getClassObject != nullptr},
                 {"DestroyObject", destroyObject_ != nullptr},
                 {"SetPlatformCapabilities", setCapabilities != nullptr},
                 {"GetAttachType", getAttachType != nullptr}};
  for (const auto& e : exports) {
    if (!e.found) {
      error = modulePath + " does not export " + e.name;
      return false;
    }
  }

  const Char16* names = getClassNames();
  const std::u16string classNames = names != nullptr ? names : u"";
  trace_.push_back("GetClassNames " + Utf16ToUtf8(classNames));
  // The platform creates the classes of the list; this host, the first.
  const std::u16string className = classNames.substr(0, classNames.find(u'|'));
  if (className.empty()) {
    error = "GetClassNames gave no class";
    return false;
  }
  trace_.push_back("SetPlatformCapabilities " + std::to_string(kPlatformCapabilities) + ": " +
                   std::to_string(setCapabilities(kPlatformCapabilities)));
  trace_.push_back("GetAttachType " + std::to_string(getAttachType()));
  if (getClassObject(className.c_str(), &object_) == 0 || object_ == nullptr) {
    object_ = nullptr;
    error = "GetClassObject(" + Utf16ToUtf8(className) + ") created nothing";
    return false;
  }
  trace_.push_back("GetClassObject " + Utf16ToUtf8(className));

  trace_.push_back("Init");
  if (!Call<bool>(object_, kInitDone, kInit, connection_.Object())) {
    error = "Init failed";
    return false;
  }
  trace_.push_back("setMemManager");
  if (!Call<bool>(object_, kInitDone, kSetMemManager, memory_.Object())) {
    error = "setMemManager failed";
    return false;
  }
  trace_.push_back("GetInfo " + std::to_string(Call<long>(object_, kInitDone, kGetInfo)));
  Char16* extension = nullptr;
  if (!Extender<bool>(object_, kRegisterExtensionAs, &extension)) {
    error = "RegisterExtensionAs failed";
    return false;
  }
  trace_.push_back("RegisterExtensionAs " + TakeName(extension));
  std::u16string locale = u"ru_RU";
  Call<void>(object_, kLocale, kSetLocale, static_cast<const Char16*>(locale.c_str()));
  trace_.push_back("SetLocale ru_RU");
  return true;
}

std::string NativeSession::TakeName(const Char16* name) {
  if (name == nullptr) return "none";
  const std::string text = Utf16ToUtf8(std::u16string_view(name));
  memory_.Free(const_cast<Char16*>(name));
  return text;
}

std::string NativeSession::TakeValue(Variant& value) {
  switch (value.type) {
    case kEmpty: return "(empty)";
    case kI4: return std::to_string(ValueAs<int32_t>(value));
    case kI8: return std::to_string(ValueAs<int64_t>(value));
    case kR8: return std::to_string(ValueAs<double>(value));
    case kBool: return ValueAs<bool>(value) ? "true" : "false";
    case kPwstr: {
      Char16* text = ValueAs<Char16*>(value);
      uint32_t length = 0;
      std::memcpy(&length, value.value + sizeof text, sizeof length);
      std::string shown = text != nullptr ? Utf16ToUtf8(std::u16string_view(text, length)) : "";
      memory_.Free(text);
      return shown;
    }
    default: return "(type " + std::to_string(value.type) + ")";
  }
}

bool NativeSession::ReadProperty(const std::u16string& name, std::string& text, std::string& error) {
  if (object_ == nullptr) {
    error = "no component object";
    return false;
  }
  const long property = Extender<long>(object_, kFindProp, name.c_str());
  if (property < 0) {
    error = "the component has no property " + Utf16ToUtf8(name);
    return false;
  }
  if (!Extender<bool>(object_, kIsPropReadable, property)) {
    error = "the property " + Utf16ToUtf8(name) + " cannot be read";
    return false;
  }
  Variant value = EmptyVariant();
  const bool ok = Extender<bool>(object_, kGetPropVal, property, &value);
  const std::string shown = TakeValue(value);
  if (!ok) {
    error = "GetPropVal failed";
    return false;
  }
  text = shown;
  return true;
}

bool NativeSession::Version(bool english, std::string& version, std::string& error) {
  return ReadProperty(english ? u"GetVersion" : u"ПолучитьВерсию", version, error);
}

bool NativeSession::SettingsFile(bool english, std::string& path, std::string& error) {
  return ReadProperty(english ? u"SettingsFile" : u"ФайлНастроек", path, error);
}

bool NativeSession::SetSettingsFile(const std::string& path, bool english, std::string& error) {
  if (object_ == nullptr) {
    error = "no component object";
    return false;
  }
  const std::u16string name = english ? u"SettingsFile" : u"ФайлНастроек";
  const long property = Extender<long>(object_, kFindProp, name.c_str());
  if (property < 0 || !Extender<bool>(object_, kIsPropWritable, property)) {
    error = "the component has no writable property " + Utf16ToUtf8(name);
    return false;
  }
  std::u16string text = Utf8ToUtf16(path);
  Variant value = EmptyVariant();
  SetString(value, text);
  trace_.push_back("SetPropVal " + Utf16ToUtf8(name));
  if (!Extender<bool>(object_, kSetPropVal, property, &value)) {
    error = "SetPropVal(" + Utf16ToUtf8(name) + ") failed: " + path + " was not taken";
    return false;
  }
  return true;
}

bool NativeSession::Send(const std::string& key, const std::string& text, bool english, std::string& answer,
                         std::string& error) {
  if (object_ == nullptr) {
    error = "no component object";
    return false;
  }
  const std::u16string name = english ? u"SentText" : u"ОтправитьТекст";
  const long method = Extender<long>(object_, kFindMethod, name.c_str());
  if (method < 0) {
    error = "the component has no method " + Utf16ToUtf8(name);
    return false;
  }
  const long count = Extender<long>(object_, kGetNParams, method);
  const bool function = Extender<bool>(object_, kHasRetVal, method);
  trace_.push_back("FindMethod " + Utf16ToUtf8(name) + ": " + std::to_string(method) + ", GetNParams " +
                   std::to_string(count) + ", HasRetVal " + (function ? "true" : "false"));
  if (!function) {
    error = "the method " + Utf16ToUtf8(name) + " answers nothing";
    return false;
  }
  // The parameters as the platform passes them: strings stay the host's own.
  std::u16string keyText = Utf8ToUtf16(key), textText = Utf8ToUtf16(text);
  Variant parameters[2] = {EmptyVariant(), EmptyVariant()};
  const KeyValue parsed = ParseKey(key);
  if (parsed.kind == KeyValue::Kind::Integer && parsed.integer >= std::numeric_limits<int32_t>::min() &&
      parsed.integer <= std::numeric_limits<int32_t>::max())
    SetValue(parameters[0], kI4, static_cast<int32_t>(parsed.integer));
  else if (parsed.kind == KeyValue::Kind::Integer)
    SetValue(parameters[0], kI8, parsed.integer);
  else if (parsed.kind == KeyValue::Kind::Real)
    SetValue(parameters[0], kR8, parsed.real);
  else
    SetString(parameters[0], keyText);
  SetString(parameters[1], textText);
  Variant result = EmptyVariant();
  const bool ok = Extender<bool>(object_, kCallAsFunc, method, &result, parameters, 2L);
  const std::string shown = TakeValue(result);
  if (!ok) {
    error = "CallAsFunc failed";
    return false;
  }
  answer = shown;
  return true;
}

bool NativeSession::CallFunction(const std::u16string& name, Variant* parameters, long count, Variant& result,
                                 std::string& error, bool anyCount) {
  if (object_ == nullptr) {
    error = "no component object";
    return false;
  }
  const long method = Extender<long>(object_, kFindMethod, name.c_str());
  if (method < 0) {
    error = "the component has no method " + Utf16ToUtf8(name);
    return false;
  }
  const long expected = Extender<long>(object_, kGetNParams, method);
  if (!anyCount && expected != count) {
    error = Utf16ToUtf8(name) + " takes " + std::to_string(expected) + " parameters, not " + std::to_string(count);
    return false;
  }
  if (!Extender<bool>(object_, kHasRetVal, method)) {
    error = "the method " + Utf16ToUtf8(name) + " answers nothing";
    return false;
  }
  result = EmptyVariant();
  if (!Extender<bool>(object_, kCallAsFunc, method, &result, parameters, count)) {
    error = "CallAsFunc(" + Utf16ToUtf8(name) + ") failed";
    return false;
  }
  return true;
}

bool NativeSession::Members(std::vector<std::string>& lines, std::string& error) {
  if (object_ == nullptr) {
    error = "no component object";
    return false;
  }
  auto yes = [](bool b) { return std::string(b ? "yes" : "no"); };
  lines.push_back("GetInfo " + std::to_string(Call<long>(object_, kInitDone, kGetInfo)));
  const long properties = Extender<long>(object_, kGetNProps);
  lines.push_back("GetNProps " + std::to_string(properties));
  for (long p = 0; p <= properties; ++p) {
    std::string names = TakeName(Extender<const Char16*>(object_, kGetPropName, p, 0L)) + " " +
                        TakeName(Extender<const Char16*>(object_, kGetPropName, p, 1L)) + " " +
                        TakeName(Extender<const Char16*>(object_, kGetPropName, p, 2L));
    lines.push_back("property " + std::to_string(p) + ": " + names + ", readable " +
                    yes(Extender<bool>(object_, kIsPropReadable, p)) + ", writable " +
                    yes(Extender<bool>(object_, kIsPropWritable, p)));
  }
  const long methods = Extender<long>(object_, kGetNMethods);
  lines.push_back("GetNMethods " + std::to_string(methods));
  for (long m = 0; m <= methods; ++m) {
    std::string names = TakeName(Extender<const Char16*>(object_, kGetMethodName, m, 0L)) + " " +
                        TakeName(Extender<const Char16*>(object_, kGetMethodName, m, 1L)) + " " +
                        TakeName(Extender<const Char16*>(object_, kGetMethodName, m, 2L));
    Variant defaultValue = EmptyVariant();
    const bool hasDefault = Extender<bool>(object_, kGetParamDefValue, m, 0L, &defaultValue);
    TakeValue(defaultValue);
    Variant none = EmptyVariant();
    lines.push_back("method " + std::to_string(m) + ": " + names + ", parameters " +
                    std::to_string(Extender<long>(object_, kGetNParams, m)) + ", returns a value " +
                    yes(Extender<bool>(object_, kHasRetVal, m)) + ", default of parameter 0 " + yes(hasDefault) +
                    ", as a procedure " + yes(Extender<bool>(object_, kCallAsProc, m, &none, 0L)));
  }
  for (const std::u16string name : {u"GetVersion", u"ПолучитьВерсию", u"SettingsFile", u"ФайлНастроек", u"getversion",
                                    u"SentText"})
    lines.push_back("FindProp " + Utf16ToUtf8(name) + ": " +
                    std::to_string(Extender<long>(object_, kFindProp, name.c_str())));
  for (const std::u16string name : {u"SentText", u"ОтправитьТекст", u"отправитьтекст", u"GetVersion"})
    lines.push_back("FindMethod " + Utf16ToUtf8(name) + ": " +
                    std::to_string(Extender<long>(object_, kFindMethod, name.c_str())));
  return true;
}

bool NativeSession::Finish(bool skipDone, std::string& error) {
  if (object_ == nullptr) {
    error = "no component object";
    return false;
  }
  if (!skipDone) {
    trace_.push_back("Done");
    Call<void>(object_, kInitDone, kDone);
  }
  trace_.push_back("DestroyObject");
  const long destroyed = destroyObject_(&object_);
  const bool cleared = object_ == nullptr;
  object_ = nullptr;
  module_.Close();
  trace_.push_back("memory manager: given " + std::to_string(memory_.Given()) + ", freed " +
                   std::to_string(memory_.Freed()));
  if (destroyed != 0 || !cleared) {
    error = "DestroyObject answered " + std::to_string(destroyed) + (cleared ? "" : " and kept the pointer");
    return false;
  }
  if (!memory_.ForeignFrees().empty()) {
    error = "the memory manager was asked to free " + std::to_string(memory_.ForeignFrees().size()) +
            " blocks it never gave (" + memory_.ForeignFrees().front() + ")";
    return false;
  }
  if (memory_.Outstanding() != 0) {
    error = std::to_string(memory_.Outstanding()) + " blocks of the memory manager were never freed";
    return false;
  }
  return true;
}

std::vector<std::string> NativeSession::Trace() const {
  std::vector<std::string> lines = trace_;
  for (const std::string& call : connection_.Calls()) lines.push_back("connection: " + call);
  return lines;
}

}  // namespace onec_host
