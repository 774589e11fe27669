#include "driver/addin_registration.h"

#include "driver/addin_identity.h"
#include "platform/com/registry.h"
#include "platform/com/typelib.h"

namespace driver {
namespace {

std::string ClassKey() { return std::string("CLSID\\") + com::GuidToString(CLSID_AddIn); }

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
  // The type library the module carries is recorded with the class.
  com::HRESULT hr = com::RegisterTypeLibrary(modulePath, LIBID_AddIn, kTypeLibraryVersion, kTypeLibraryName, edit, error);
  if (com::Failed(hr)) return hr;
  return edit.Commit(error);
}

com::HRESULT UnregisterAddIn(std::string& error) {
  com::ClassesRootEdit edit;
  // A 64-bit Windows keeps a class key per bitness but one set of ProgID keys: while the
  // other bitness is still registered its hosts find it by these names, so they stay.
  if (!com::ClassesRootOtherViewHasKey(ClassKey())) {
    edit.DeleteTree(kProgId);
    edit.DeleteTree(kVersionIndependentProgId);
  }
  edit.DeleteTree(ClassKey());
  return edit.Commit(error);
}

}  // namespace driver
