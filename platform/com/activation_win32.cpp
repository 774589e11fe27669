// Activation through the system's COM runtime.
#include "platform/com/activation.h"

#include <objbase.h>
#include <windows.h>

namespace com {
namespace {
thread_local std::string lastLoadError;

// COM is started once on the thread that first activates something, as a host does.
void EnsureComStarted() {
  thread_local bool started = false;
  if (!started) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    started = true;
  }
}
const ::GUID& Sys(REFGUID g) { return reinterpret_cast<const ::GUID&>(g); }

// FARPROC's return type follows the pointer width; the entry points answer an HRESULT.
template <typename Function>
Function Entry(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
}  // namespace

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
  EnsureComStarted();
  return ::CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(progId) ? reinterpret_cast<const wchar_t*>(progId) : nullptr,
                           reinterpret_cast<::CLSID*>(clsid));
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid, void** object) {
  EnsureComStarted();
  return ::CoGetClassObject(Sys(clsid), context, static_cast<COSERVERINFO*>(serverInfo), Sys(riid), object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object) {
  EnsureComStarted();
  return ::CoCreateInstance(Sys(clsid), reinterpret_cast<::IUnknown*>(outer), context, Sys(riid), object);
}

void CoFreeUnusedLibraries() { ::CoFreeUnusedLibraries(); }

HRESULT ServerCanUnloadNow(REFCLSID clsid) {
  // Ask the loaded server itself, as the runtime does before unloading it.
  wchar_t key[128];
  wchar_t clsidText[64];
  ::StringFromGUID2(Sys(clsid), clsidText, 64);
  wsprintfW(key, L"CLSID\\%s\\InprocServer32", clsidText);
  wchar_t path[MAX_PATH];
  ::DWORD size = sizeof path;
  if (RegGetValueW(HKEY_CLASSES_ROOT, key, nullptr, RRF_RT_REG_SZ, nullptr, path, &size) != ERROR_SUCCESS)
    return REGDB_E_CLASSNOTREG;
  HMODULE module = GetModuleHandleW(path);
  if (module == nullptr) return REGDB_E_CLASSNOTREG;
  auto canUnload = Entry<DllCanUnloadNowFunction>(module, "DllCanUnloadNow");
  return canUnload != nullptr ? canUnload() : S_FALSE;
}

HRESULT CallServerRegistration(const std::string& modulePath, bool unregister) {
  EnsureComStarted();
  HMODULE module = LoadLibraryExA(modulePath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    lastLoadError = modulePath + ": cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return CO_E_DLLNOTFOUND;
  }
  const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto function = Entry<DllRegisterFunction>(module, name);
  HRESULT hr;
  if (function == nullptr) {
    lastLoadError = modulePath + ": no " + name;
    hr = CO_E_ERRORINDLL;
  } else {
    hr = function();
  }
  FreeLibrary(module);
  return hr;
}

std::string LastLoadError() { return lastLoadError; }

}  // namespace com
