#include "platform/com/typelib.h"

namespace com {

HRESULT RegisterTypeLibrary(const std::string& modulePath, const GUID& libid, const std::string& version,
                            const std::string& name, ClassesRootEdit& edit, std::string&) {
  const std::string library = "TypeLib\\" + GuidToString(libid) + "\\" + version;
  const auto slash = modulePath.find_last_of("/\\");
  edit.SetString(library, "", name);
  edit.SetString(library + (sizeof(void*) == 8 ? "\\0\\win64" : "\\0\\win32"), "", modulePath);
  edit.SetString(library + "\\FLAGS", "", "0");
  edit.SetString(library + "\\HELPDIR", "", slash == std::string::npos ? std::string() : modulePath.substr(0, slash));
  return S_OK;
}

}  // namespace com
