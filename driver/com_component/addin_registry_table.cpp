#include "driver/com_component/addin_registry_table.h"

#include "driver/component/addin_identity.h"

namespace driver::com_component {

std::string AddInClassKey() { return std::string("CLSID\\") + com::GuidToString(component::CLSID_AddIn); }

std::vector<RegistryValue> AddInRegistryValues(const std::string& modulePath, ModuleBitness bitness) {
  const std::string clsid = com::GuidToString(component::CLSID_AddIn);
  const std::string classKey = AddInClassKey();
  const std::string library = "TypeLib\\" + com::GuidToString(component::LIBID_AddIn) + "\\" + component::kTypeLibraryVersion;
  return {
      {component::kProgId, "", component::kClassDescription},
      {std::string(component::kProgId) + "\\CLSID", "", clsid},
      {component::kVersionIndependentProgId, "", component::kClassDescription},
      {std::string(component::kVersionIndependentProgId) + "\\CLSID", "", clsid},
      {classKey, "", component::kClassDescription},
      {classKey + "\\ProgID", "", component::kProgId},
      {classKey + "\\VersionIndependentProgID", "", component::kVersionIndependentProgId},
      {classKey + "\\InprocServer32", "", modulePath},
      {classKey + "\\InprocServer32", "ThreadingModel", component::kThreadingModel},
      // The type library the module carries as a resource, recorded with the class. Hosts
      // find it by its identifier; the subkey of the module's own bitness names the module.
      {library, "", component::kTypeLibraryName},
      {library + (bitness == ModuleBitness::X64 ? "\\0\\win64" : "\\0\\win32"), "", modulePath},
      {library + "\\FLAGS", "", "0"},
  };
}

}  // namespace driver::com_component
