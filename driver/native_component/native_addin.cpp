#include "driver/native_component/native_addin.h"

#include <cstring>
#include <utility>

#include "driver/component/addin_identity.h"
#include "driver/component/addin_members.h"
#include "driver/component/no_throw.h"
#include "driver/core/result_codes.h"
#include "driver/native_api/native_values.h"
#include "platform/unicode_text.h"

namespace driver::native_component {
namespace {

using namespace native;
using component::MemberKind;

// Names in either language, in any letter case, as 1C's language takes names.
const component::AddInMembers kMembers(component::Face::Native);

std::u16string_view Given(const WCHAR_T* name) { return name != nullptr ? std::u16string_view(name) : std::u16string_view(); }

}  // namespace

// The socket layer starts the socket library itself on the first socket.
CNativeAddIn::CNativeAddIn(std::string settingsPath) : settingsPath_(std::move(settingsPath)) {}

CNativeAddIn::~CNativeAddIn() = default;

// --- IInitDoneBase ---

bool CNativeAddIn::Init(void* connection) {
  return component::AnswerOr(false, [&] {
    const auto lock = object_.Lock();
    connection_ = connection;
    // A file that is missing or unreadable leaves the table empty: every SentText answers 8.
    object_.Table().CloseAll();
    object_.Table().LoadFrom(settingsPath_);
    return true;
  });
}

bool CNativeAddIn::setMemManager(void* memoryManager) {
  return component::AnswerOr(false, [&] {
    const auto lock = object_.Lock();
    return memory_.Use(memoryManager);
  });
}

native_api::NativeMemory CNativeAddIn::Memory() const {
  const auto lock = object_.Lock();
  return memory_;
}

long CNativeAddIn::GetInfo() { return kNativeComponentVersion; }

void CNativeAddIn::Done() {
  component::AnswerOr(0, [&] {
    const auto lock = object_.Lock();
    object_.Table().CloseAll();
    connection_ = nullptr;
    return 0;
  });
}

// --- ILanguageExtenderBase: names ---

bool CNativeAddIn::RegisterExtensionAs(WCHAR_T** name) {
  return component::AnswerOr(false, [&] {
    if (name == nullptr) return false;
    *name = Memory().Copy(component::kExtensionName);
    return *name != nullptr;
  });
}

long CNativeAddIn::GetNProps() { return kMembers.Count(MemberKind::Property); }

long CNativeAddIn::FindProp(const WCHAR_T* name) {
  return component::AnswerOr(-1L, [&] { return long{kMembers.Find(MemberKind::Property, Given(name))}; });
}

const WCHAR_T* CNativeAddIn::GetPropName(long property, long alias) {
  return component::AnswerOr<const WCHAR_T*>(nullptr, [&]() -> const WCHAR_T* {
    const std::u16string_view text = kMembers.Name(MemberKind::Property, property, alias);
    return text.empty() ? nullptr : Memory().Copy(text);
  });
}

long CNativeAddIn::GetNMethods() { return kMembers.Count(MemberKind::Method); }

long CNativeAddIn::FindMethod(const WCHAR_T* name) {
  return component::AnswerOr(-1L, [&] { return long{kMembers.Find(MemberKind::Method, Given(name))}; });
}

const WCHAR_T* CNativeAddIn::GetMethodName(const long method, const long alias) {
  return component::AnswerOr<const WCHAR_T*>(nullptr, [&]() -> const WCHAR_T* {
    const std::u16string_view text = kMembers.Name(MemberKind::Method, method, alias);
    return text.empty() ? nullptr : Memory().Copy(text);
  });
}

// --- ILanguageExtenderBase: the properties ---

bool CNativeAddIn::GetPropVal(const long property, tVariant* value) {
  return component::AnswerOr(false, [&] {
    if (value == nullptr) return false;
    native_api::SetEmpty(value);
    if (property == component::kVersionProperty) return Memory().PutText(component::ComponentObject::VersionText(), value);
    if (property == component::kSettingsFileProperty) {
      std::string path;
      {
        const auto lock = object_.Lock();
        path = settingsPath_;
      }
      return Memory().PutText(platform::unicode::Utf8ToUtf16(path), value);
    }
    return false;
  });
}

bool CNativeAddIn::SetSettingsFile(const tVariant& value) {
  if (value.vt != VTYPE_PWSTR || value.wstr.pwstrVal == nullptr) return false;
  const std::string path =
      platform::unicode::Utf16ToUtf8(std::u16string_view(value.wstr.pwstrVal, value.wstr.wstrLen));
  // An empty name or one with a zero inside names no file the script meant.
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  // A file that cannot be read keeps the table and the path as they were.
  const auto lock = object_.Lock();
  if (!object_.Table().LoadFrom(path)) return false;
  settingsPath_ = path;
  return true;
}

bool CNativeAddIn::SetPropVal(const long property, tVariant* value) {
  return component::AnswerOr(false, [&] {
    if (!IsPropWritable(property) || value == nullptr) return false;
    return SetSettingsFile(*value);
  });
}

bool CNativeAddIn::IsPropReadable(const long property) {
  const component::AddInMember* member = kMembers.Member(MemberKind::Property, property);
  return member != nullptr && member->readable;
}

bool CNativeAddIn::IsPropWritable(const long property) {
  const component::AddInMember* member = kMembers.Member(MemberKind::Property, property);
  return member != nullptr && member->writable;
}

// --- ILanguageExtenderBase: the method ---

long CNativeAddIn::GetNParams(const long method) {
  const component::AddInMember* member = kMembers.Member(MemberKind::Method, method);
  return member != nullptr ? member->parameters : 0;
}

bool CNativeAddIn::GetParamDefValue(const long, const long, tVariant* value) {
  // No parameter has a default: the platform reports a missing one to the script itself.
  if (value != nullptr) native_api::SetEmpty(value);
  return false;
}

bool CNativeAddIn::HasRetVal(const long method) { return kMembers.Member(MemberKind::Method, method) != nullptr; }

// SentText answers a result code, so it is only a function.
bool CNativeAddIn::CallAsProc(const long, tVariant*, const long) { return false; }

bool CNativeAddIn::CallAsFunc(const long method, tVariant* result, tVariant* parameters, const long count) {
  return component::AnswerOr(false, [&] {
    if (result == nullptr) return false;
    native_api::SetEmpty(result);
    // Whatever cannot give a key and a text is a failure, and nothing is sent.
    if (method != component::kSentTextMethod || parameters == nullptr || count < GetNParams(method)) return false;
    // A failure thrown while the texts are made (memory) answers as one thrown while they
    // are sent, and as the COM component answers it: the text did not go out.
    const int32_t refused = -1;
    const int32_t sent = component::AnswerOr(core::kPortFailed, [&] {
      std::u16string keyValue, textValue;
      std::u16string_view key, text;
      if (!native_api::NativeParameterUtf16(parameters[0], keyValue, key) ||
          !native_api::NativeParameterUtf16(parameters[1], textValue, text))
        return refused;
      return object_.SentText(key, text);
    });
    if (sent == refused) return false;
    result->lVal = sent;
    result->vt = VTYPE_I4;
    return true;
  });
}

// --- LocaleBase ---

// The component shows no texts of its own, so the platform's locale changes nothing.
void CNativeAddIn::SetLocale(const WCHAR_T*) {}

}  // namespace driver::native_component
