#include "driver/native_addin.h"

#include <cstring>
#include <utility>

#include "driver/addin_identity.h"
#include "driver/addin_strings.h"
#include "driver/letter_case.h"
#include "driver/no_throw.h"
#include "driver/native_values.h"
#include "driver/result_codes.h"
#include "driver/sent_text_parameters.h"
#include "driver/version.h"
#include "platform/ansi.h"
#include "platform/unicode_text.h"

namespace driver {
namespace {

using namespace native;

// Member names as "English,Russian", numbered from 0; aliases as in the COM component.
constexpr std::u16string_view kPropertyNames[] = {u"GetVersion,ПолучитьВерсию", u"SettingsFile,ФайлНастроек"};
constexpr long kVersionProperty = 0;
constexpr long kSettingsFileProperty = 1;
constexpr std::u16string_view kMethodNames[] = {u"SentText,ОтправитьТекст"};
constexpr long kSentTextMethod = 0;
constexpr long kSentTextParameters = 2;

template <size_t N>
constexpr long Count(const std::u16string_view (&)[N]) {
  return static_cast<long>(N);
}

// Whole names in either language, in any letter case, as 1C's language takes names.
template <size_t N>
long Find(const std::u16string_view (&names)[N], const WCHAR_T* name) {
  if (name == nullptr) return -1;
  const std::u16string_view given(name);
  for (size_t i = 0; i < N; ++i)
    if (SameNameIgnoringCase(given, NameAlias(names[i], 0)) || SameNameIgnoringCase(given, NameAlias(names[i], 1)))
      return static_cast<long>(i);
  return -1;
}

template <size_t N>
std::u16string_view Alias(const std::u16string_view (&names)[N], long number, long alias) {
  if (number < 0 || number >= static_cast<long>(N) || alias < 0 || alias > 1) return {};
  return NameAlias(names[number], static_cast<int32_t>(alias));
}

}  // namespace

// The socket layer starts the socket library itself on the first socket.
CNativeAddIn::CNativeAddIn(std::string settingsPath) : settingsPath_(std::move(settingsPath)) {}

CNativeAddIn::~CNativeAddIn() { table_.CloseAll(); }

// --- IInitDoneBase ---

bool CNativeAddIn::Init(void* connection) {
  return AnswerOr(false, [&] {
    std::lock_guard lock(mutex_);
    connection_ = connection;
    // A file that is missing or unreadable leaves the table empty: every SentText answers 8.
    table_.CloseAll();
    table_.LoadFrom(settingsPath_);
    return true;
  });
}

bool CNativeAddIn::setMemManager(void* memoryManager) {
  return AnswerOr(false, [&] {
    std::lock_guard lock(mutex_);
    return memory_.Use(memoryManager);
  });
}

NativeMemory CNativeAddIn::Memory() const {
  std::lock_guard lock(mutex_);
  return memory_;
}

long CNativeAddIn::GetInfo() { return kNativeComponentVersion; }

void CNativeAddIn::Done() {
  AnswerOr(0, [&] {
    std::lock_guard lock(mutex_);
    table_.CloseAll();
    connection_ = nullptr;
    return 0;
  });
}

// --- ILanguageExtenderBase: names ---

bool CNativeAddIn::RegisterExtensionAs(WCHAR_T** name) {
  return AnswerOr(false, [&] {
    if (name == nullptr) return false;
    *name = Memory().Copy(kExtensionName);
    return *name != nullptr;
  });
}

long CNativeAddIn::GetNProps() { return Count(kPropertyNames); }

long CNativeAddIn::FindProp(const WCHAR_T* name) {
  return AnswerOr(-1L, [&] { return Find(kPropertyNames, name); });
}

const WCHAR_T* CNativeAddIn::GetPropName(long property, long alias) {
  return AnswerOr<const WCHAR_T*>(nullptr, [&]() -> const WCHAR_T* {
    const std::u16string_view text = Alias(kPropertyNames, property, alias);
    return text.empty() ? nullptr : Memory().Copy(text);
  });
}

long CNativeAddIn::GetNMethods() { return Count(kMethodNames); }

long CNativeAddIn::FindMethod(const WCHAR_T* name) {
  return AnswerOr(-1L, [&] { return Find(kMethodNames, name); });
}

const WCHAR_T* CNativeAddIn::GetMethodName(const long method, const long alias) {
  return AnswerOr<const WCHAR_T*>(nullptr, [&]() -> const WCHAR_T* {
    const std::u16string_view text = Alias(kMethodNames, method, alias);
    return text.empty() ? nullptr : Memory().Copy(text);
  });
}

// --- ILanguageExtenderBase: the properties ---

bool CNativeAddIn::GetPropVal(const long property, tVariant* value) {
  return AnswerOr(false, [&] {
    if (value == nullptr) return false;
    SetEmpty(value);
    if (property == kVersionProperty) return Memory().PutText(platform::ansi::ToUtf16(kVersionText), value);
    if (property == kSettingsFileProperty) {
      std::string path;
      {
        std::lock_guard lock(mutex_);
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
  std::lock_guard lock(mutex_);
  if (!table_.LoadFrom(path)) return false;
  settingsPath_ = path;
  return true;
}

bool CNativeAddIn::SetPropVal(const long property, tVariant* value) {
  return AnswerOr(false, [&] {
    if (property != kSettingsFileProperty || value == nullptr) return false;
    return SetSettingsFile(*value);
  });
}

bool CNativeAddIn::IsPropReadable(const long property) {
  return property == kVersionProperty || property == kSettingsFileProperty;
}

bool CNativeAddIn::IsPropWritable(const long property) { return property == kSettingsFileProperty; }

// --- ILanguageExtenderBase: the method ---

long CNativeAddIn::GetNParams(const long method) { return method == kSentTextMethod ? kSentTextParameters : 0; }

bool CNativeAddIn::GetParamDefValue(const long, const long, tVariant* value) {
  // No parameter has a default: the platform reports a missing one to the script itself.
  if (value != nullptr) SetEmpty(value);
  return false;
}

bool CNativeAddIn::HasRetVal(const long method) { return method == kSentTextMethod; }

// SentText answers a result code, so it is only a function.
bool CNativeAddIn::CallAsProc(const long, tVariant*, const long) { return false; }

bool CNativeAddIn::CallAsFunc(const long method, tVariant* result, tVariant* parameters, const long count) {
  return AnswerOr(false, [&] {
    if (result == nullptr) return false;
    SetEmpty(result);
    // Whatever cannot give a key and a text is a failure, and nothing is sent.
    if (method != kSentTextMethod || parameters == nullptr || count < kSentTextParameters) return false;
    std::u16string keyValue, textValue;
    std::u16string_view key, text;
    if (!NativeParameterUtf16(parameters[0], keyValue, key) || !NativeParameterUtf16(parameters[1], textValue, text))
      return false;
    // A send cut short by a failure inside is a text that did not go out.
    result->lVal = AnswerOr(kPortFailed, [&] {
      const SentTextParameters sentText(key, text);
      std::lock_guard lock(mutex_);
      return sentText.SendTo(table_);
    });
    result->vt = VTYPE_I4;
    return true;
  });
}

// --- LocaleBase ---

// The component shows no texts of its own, so the platform's locale changes nothing.
void CNativeAddIn::SetLocale(const WCHAR_T*) {}

}  // namespace driver
