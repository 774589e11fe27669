#include <dlfcn.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/com/activation.h"
#include "platform/com/registry.h"
#include "platform/unicode_text.h"

namespace com {
namespace {

thread_local std::string lastLoadError;

struct LoadedModule {
  void* handle = nullptr;
  DllGetClassObjectFunction getClassObject = nullptr;
  DllCanUnloadNowFunction canUnloadNow = nullptr;
};

// Loaded server modules by path: a class registered again at another path loads anew.
struct ModuleTable {
  std::mutex lock;
  std::map<std::string, LoadedModule> byPath;
};

ModuleTable& Modules() {
  static ModuleTable table;
  return table;
}

size_t ZeroLength(LPCOLESTR text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// A relative path must not send the loader searching the library path.
std::string LoadablePath(const std::string& path) {
  if (path.find('/') != std::string::npos) return path;
  return "./" + path;
}

void* OpenModule(const std::string& path) {
  void* handle = dlopen(LoadablePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    lastLoadError = why != nullptr ? why : path + ": cannot be loaded";
  }
  return handle;
}

// The registered in-process server of a class.
std::optional<std::string> ServerPath(REFCLSID clsid) {
  auto path = ClassesRootGetString("CLSID\\" + GuidToString(clsid) + "\\InprocServer32", "");
  if (!path || path->empty()) return std::nullopt;
  return path;
}

}  // namespace

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
  if (progId == nullptr || clsid == nullptr) return E_INVALIDARG;
  const std::string name = platform::unicode::Utf16ToUtf8({progId, ZeroLength(progId)});
  // A ProgID is one key name: a separator would reach into another key.
  if (name.empty() || name.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
  auto text = ClassesRootGetString(name + "\\CLSID", "");
  if (!text) return CO_E_CLASSSTRING;
  auto parsed = ParseGuid(*text);
  if (!parsed) return CO_E_CLASSSTRING;
  *clsid = *parsed;
  return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  const auto path = ServerPath(clsid);
  if (!path) return REGDB_E_CLASSNOTREG;
  ModuleTable& modules = Modules();
  std::unique_lock guard(modules.lock);
  auto it = modules.byPath.find(*path);
  if (it == modules.byPath.end()) {
    LoadedModule module;
    module.handle = OpenModule(*path);
    if (module.handle == nullptr) return CO_E_DLLNOTFOUND;
    module.getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(module.handle, "DllGetClassObject"));
    module.canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(module.handle, "DllCanUnloadNow"));
    if (module.getClassObject == nullptr) {
      lastLoadError = *path + ": no DllGetClassObject";
      dlclose(module.handle);
      return CO_E_ERRORINDLL;
    }
    it = modules.byPath.emplace(*path, module).first;
  }
  DllGetClassObjectFunction getClassObject = it->second.getClassObject;
  guard.unlock();
  return getClassObject(clsid, riid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IClassFactory::kIid, factory.PutVoid());
  if (Failed(hr)) return hr;
  return factory->CreateInstance(outer, riid, object);
}

void CoFreeUnusedLibraries() {
  ModuleTable& modules = Modules();
  std::lock_guard guard(modules.lock);
  for (auto it = modules.byPath.begin(); it != modules.byPath.end();) {
    DllCanUnloadNowFunction canUnload = it->second.canUnloadNow;
    if (canUnload != nullptr && canUnload() == S_OK) {
      dlclose(it->second.handle);
      it = modules.byPath.erase(it);
    } else {
      ++it;
    }
  }
}

HRESULT ServerCanUnloadNow(REFCLSID clsid) {
  const auto path = ServerPath(clsid);
  if (!path) return REGDB_E_CLASSNOTREG;
  ModuleTable& modules = Modules();
  std::lock_guard guard(modules.lock);
  auto it = modules.byPath.find(*path);
  if (it == modules.byPath.end()) return REGDB_E_CLASSNOTREG;
  // A module without the export can never say it is unused.
  return it->second.canUnloadNow != nullptr ? it->second.canUnloadNow() : S_FALSE;
}

HRESULT CallServerRegistration(const std::string& modulePath, bool unregister) {
  void* handle = OpenModule(modulePath);
  if (handle == nullptr) return CO_E_DLLNOTFOUND;
  const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto function = reinterpret_cast<DllRegisterFunction>(dlsym(handle, name));
  HRESULT hr;
  if (function == nullptr) {
    lastLoadError = modulePath + ": no " + name;
    hr = CO_E_ERRORINDLL;
  } else {
    hr = function();
  }
  dlclose(handle);
  return hr;
}

std::string LastLoadError() { return lastLoadError; }

}  // namespace com
