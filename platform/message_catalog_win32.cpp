#include "platform/message_catalog.h"

#include <windows.h>

#include <map>

#include "platform/mo_catalogue.h"

namespace platform::messages {
namespace {

std::map<std::string, MoCatalogue, std::less<>>& Catalogues() {
  static std::map<std::string, MoCatalogue, std::less<>> catalogues;
  return catalogues;
}

// The user interface language as its ISO 639 name ("ru"); the system's error texts follow
// the same language.
std::wstring InterfaceLanguage() {
  wchar_t name[16] = {};
  const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  return GetLocaleInfoW(locale, LOCALE_SISO639LANGNAME, name, 16) > 0 ? name : L"";
}

}  // namespace

void OpenCatalogue(const char* domain, const std::string&) {
  const std::wstring language = InterfaceLanguage();
  if (language.empty()) return;
  std::wstring name;
  for (const char* c = domain; *c != '\0'; ++c) name += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  name += L"_" + language;
  HMODULE program = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(program, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = found != nullptr ? LoadResource(program, found) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return;
  auto catalogue = MoCatalogue::Parse(std::string_view(static_cast<const char*>(data), SizeofResource(program, found)));
  if (catalogue) Catalogues().insert_or_assign(domain, std::move(*catalogue));
}

const char* Translate(const char* domain, const char* english) {
  const auto it = Catalogues().find(std::string_view(domain));
  if (it == Catalogues().end()) return english;
  const char* translation = it->second.Find(english);
  return translation != nullptr ? translation : english;
}

}  // namespace platform::messages
