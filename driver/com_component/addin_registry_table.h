#pragma once
// Every value the component's registration writes under HKEY_CLASSES_ROOT. DllRegisterServer
// writes this table, and the build turns the same table into the Windows Installer package's
// own registry entries (addin_registry_wxs), so the two never differ.
#include <string>
#include <vector>

namespace driver::com_component {

// A string value; an empty name is the key's default value.
struct RegistryValue {
  std::string key;
  std::string name;
  std::string value;
};

// The bitness of a module: the type library records it under win32 or win64.
enum class ModuleBitness { X86, X64 };
inline constexpr ModuleBitness kThisModuleBitness = sizeof(void*) == 8 ? ModuleBitness::X64 : ModuleBitness::X86;

// The class key, replaced as a whole at every registration.
std::string AddInClassKey();

// The two ProgID keys, the class key with its subkeys and the type library, for the module
// at `modulePath` (in the package: the installer's reference to the module's file).
std::vector<RegistryValue> AddInRegistryValues(const std::string& modulePath, ModuleBitness bitness);

}  // namespace driver::com_component
