#include "driver/com_component/addin_registry_table.h"

#include "driver/component/addin_identity.h"

namespace driver {

std::string AddInClassKey() { return std::string("CLSID\\") + com::GuidToString(CLSID_AddIn); }

std::vector<RegistryValue> AddInRegistryValues(const std::string& modulePath, ModuleBitness bitness) {
  const std::string clsid = com::GuidToString(CLSID_AddIn);
  const std::string classKey = AddInClassKey();
  const std::string library = "TypeLib\\" + com::GuidToString(LIBID_AddIn) + "\\" + kTypeLibraryVersion;
  return {
      {kProgId, "", kClassDescription},
      {std::string(kProgId) + "\\CLSID", "", clsid},
      {kVersionIndependentProgId, "", kClassDescription},
      {std::string(kVersionIndependentProgId) + "\\CLSID", "", clsid},
      {classKey, "", kClassDescription},
      {classKey + "\\ProgID", "", kProgId},
      {classKey + "\\VersionIndependentProgID", "", kVersionIndependentProgId},
      {classKey + "\\InprocServer32", "", modulePath},
      {classKey + "\\InprocServer32", "ThreadingModel", kThreadingModel},
      // The type library the module carries as a resource, recorded with the class. Hosts
      // find it by its identifier; the subkey of the module's own bitness names the module.
      {library, "", kTypeLibraryName},
      {library + (bitness == ModuleBitness::X64 ? "\\0\\win64" : "\\0\\win32"), "", modulePath},
      {library + "\\FLAGS", "", "0"},
  };
}

}  // namespace driver
