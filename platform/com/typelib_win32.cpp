#include "platform/com/typelib.h"

#include <windows.h>
#include <oleauto.h>

namespace com {

HRESULT RegisterTypeLibrary(const std::string& modulePath, const GUID&, const std::string&, const std::string&,
                            ClassesRootEdit&, std::string& error) {
  std::wstring path(modulePath.size() + 1, L'\0');
  int n = MultiByteToWideChar(CP_ACP, 0, modulePath.c_str(), -1, path.data(), static_cast<int>(path.size()));
  path.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
  ITypeLib* library = nullptr;
  HRESULT hr = ::LoadTypeLibEx(path.c_str(), REGKIND_REGISTER, &library);
  if (library) library->Release();
  if (hr < 0) error = "the type library of " + modulePath + " cannot be registered";
  return hr;
}

}  // namespace com
