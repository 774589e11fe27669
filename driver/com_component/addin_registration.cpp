#include "driver/com_component/addin_registration.h"

#include "driver/com_component/addin_registry_table.h"
#include "driver/component/addin_identity.h"
#include "platform/com/registry.h"

namespace driver::com_component {

com::HRESULT RegisterAddIn(const std::string& modulePath, std::string& error) {
  if (modulePath.empty()) {
    error = "the module's own path is not known";
    return com::SELFREG_E_CLASS;
  }
  com::ClassesRootEdit edit;
  // The ProgID keys are kept and updated; the class key is replaced as a whole, so nothing of
  // an older registration stays.
  edit.DeleteTree(AddInClassKey());
  for (const RegistryValue& value : AddInRegistryValues(modulePath, kThisModuleBitness))
    edit.SetString(value.key, value.name, value.value);
  return edit.Commit(error);
}

com::HRESULT UnregisterAddIn(std::string& error) {
  com::ClassesRootEdit edit;
  // A 64-bit Windows keeps a class key per bitness but one set of ProgID keys: while the
  // other bitness is still registered its hosts find it by these names, so they stay.
  if (!com::ClassesRootOtherViewHasKey(AddInClassKey())) {
    edit.DeleteTree(component::kProgId);
    edit.DeleteTree(component::kVersionIndependentProgId);
  }
  edit.DeleteTree(AddInClassKey());
  return edit.Commit(error);
}

}  // namespace driver::com_component
