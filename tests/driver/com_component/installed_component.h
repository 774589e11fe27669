#pragma once
// A component installed the way a host finds it: a private copy of the built module in a
// fresh directory (its settings.ini goes beside it), registered by its own
// DllRegisterServer in a private registry store. Each copy is a module of its own, with
// its own object counts, so tests do not see each other.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

#include "driver/com_component/onec.h"
#include "driver/component/addin_identity.h"
#include "platform/com/activation.h"
#include "tests/support/temp_dir.h"

namespace com_testing {

// One display section of settings.ini for a serial display.
inline std::string SerialDisplay(int index, const std::string& number, const std::string& device, bool keep) {
  return "[VORLANCD" + std::to_string(index) + "]\nfNum=" + number + "\nfType=0\nfIsComPort=1\nfComBaudRate=9600\n" +
         "fLeaveConnect=" + (keep ? "1" : "0") + "\nfComPortName=" + device + "\n";
}

// One display section of settings.ini for a display behind a converter on loopback.
inline std::string TcpDisplay(int index, const std::string& number, uint16_t port, bool keep) {
  return "[VORLANCD" + std::to_string(index) + "]\nfNum=" + number + "\nfType=0\nfIsComPort=0\nfHost=127.0.0.1" +
         "\nfTCPPort=" + std::to_string(port) + "\nfLeaveConnect=" + (keep ? "1" : "0") + "\n";
}

class InstalledComponent {
 public:
  InstalledComponent() {
    module = dir.File("VorlanCDComServer.so");
    std::filesystem::copy_file(testing_support::BinDir() + "/VorlanCDComServer.so", module);
    if (const char* old = getenv("VORLANCD_REGISTRY")) oldRegistry_ = old;
    setenv("VORLANCD_REGISTRY", dir.File("classes.reg").c_str(), 1);
    registered = com::CallServerRegistration(module, false);
  }
  ~InstalledComponent() {
    com::CoFreeUnusedLibraries();
    oldRegistry_ ? setenv("VORLANCD_REGISTRY", oldRegistry_->c_str(), 1) : unsetenv("VORLANCD_REGISTRY");
  }
  InstalledComponent(const InstalledComponent&) = delete;
  InstalledComponent& operator=(const InstalledComponent&) = delete;

  void WriteSettings(const std::string& text) const { testing_support::WriteFile(dir.File("settings.ini"), text); }

  // A new object, as the host creates it; null when that fails.
  com::ComPtr<onec::IInitDone> Create() const {
    com::ComPtr<onec::IInitDone> object;
    com::CoCreateInstance(driver::component::CLSID_AddIn, nullptr, com::CLSCTX_INPROC_SERVER, onec::IInitDone::kIid,
                          object.PutVoid());
    return object;
  }

  testing_support::TempDir dir;
  std::string module;
  com::HRESULT registered = com::E_FAIL;

 private:
  std::optional<std::string> oldRegistry_;
};

template <typename Interface>
com::ComPtr<Interface> As(com::IUnknown* object) {
  return com::ComPtr<Interface>::Adopt(com::Query<Interface>(object));
}

// A parameter array as the host builds it for a call, destroyed with everything in it.
class Parameters {
 public:
  explicit Parameters(std::initializer_list<const com::VARIANT*> values, com::LONG lowerBound = 0)
      : array_(com::SafeArrayCreateVector(com::VT_VARIANT, lowerBound, static_cast<com::ULONG>(values.size()))) {
    com::LONG index = lowerBound;
    for (const com::VARIANT* v : values) com::SafeArrayPutElement(array_, &index, const_cast<com::VARIANT*>(v)), ++index;
  }
  ~Parameters() { com::SafeArrayDestroy(array_); }
  Parameters(const Parameters&) = delete;
  Parameters& operator=(const Parameters&) = delete;
  com::SAFEARRAY** Get() { return &array_; }

 private:
  com::SAFEARRAY* array_;
};

inline void SetI4(com::Variant& v, com::LONG value) {
  com::VariantClear(v.Get());
  v->vt = com::VT_I4;
  v->lVal = value;
}

inline void SetR8(com::Variant& v, double value) {
  com::VariantClear(v.Get());
  v->vt = com::VT_R8;
  v->dblVal = value;
}

inline void SetText(com::Variant& v, std::u16string_view text) {
  com::VariantClear(v.Get());
  v->vt = com::VT_BSTR;
  v->bstrVal = com::AllocBstr(text);
}

}  // namespace com_testing
