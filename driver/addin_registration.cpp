#include "driver/addin_registration.h"

#include "driver/addin_identity.h"
#include "platform/com/registry.h"

namespace driver {
namespace {

std::string ClassKey() { return std::string("CLSID\\") + com::GuidToString(CLSID_AddIn); }

std::string TypeLibraryKey() {
  return std::string("TypeLib\\") + com::GuidToString(LIBID_AddIn) + "\\" + kTypeLibraryVersion;
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

com::HRESULT RegisterAddIn(const std::string& modulePath, std::string& error) {
  if (modulePath.empty()) {
    error = "the module's own path is not known";
    return com::SELFREG_E_CLASS;
  }
  const std::string clsid = com::GuidToString(CLSID_AddIn);
  com::ClassesRootEdit edit;
  for (const char* progId : {kProgId, kVersionIndependentProgId}) {
    edit.SetString(progId, "", kClassDescription);
    edit.SetString(std::string(progId) + "\\CLSID", "", clsid);
  }
  const std::string classKey = ClassKey();
  edit.DeleteTree(classKey);
  edit.SetString(classKey, "", kClassDescription);
  edit.SetString(classKey + "\\ProgID", "", kProgId);
  edit.SetString(classKey + "\\VersionIndependentProgID", "", kVersionIndependentProgId);
  edit.SetString(classKey + "\\InprocServer32", "", modulePath);
  edit.SetString(classKey + "\\InprocServer32", "ThreadingModel", kThreadingModel);
  // The type library as its registration records it: name, version, where it lies.
  const std::string library = TypeLibraryKey();
  edit.SetString(library, "", kTypeLibraryName);
  edit.SetString(library + (sizeof(void*) == 8 ? "\\0\\win64" : "\\0\\win32"), "", modulePath);
  edit.SetString(library + "\\FLAGS", "", "0");
  edit.SetString(library + "\\HELPDIR", "", DirectoryOf(modulePath));
  return edit.Commit(error);
}

com::HRESULT UnregisterAddIn(std::string& error) {
  com::ClassesRootEdit edit;
  edit.DeleteTree(kProgId);
  edit.DeleteTree(kVersionIndependentProgId);
  edit.DeleteTree(ClassKey());
  return edit.Commit(error);
}

}  // namespace driver
