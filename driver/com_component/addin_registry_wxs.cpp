// Prints the component's registration as WiX registry entries for the Windows Installer
// package: the table DllRegisterServer writes, for a module of the given bitness whose path
// is the installer's reference to the module's file.
//
//   addin-registry-wxs x86|x64 FILE_ID OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "driver/com_component/addin_registry_table.h"

namespace {

std::string XmlAttribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// In the installer's formatted text "[" starts a reference; the table's own texts hold none.
bool HoldsReference(const std::string& text) { return text.find_first_of("[]") != std::string::npos; }

}  // namespace

int main(int argc, char** argv) {
  const std::string arch = argc == 4 ? argv[1] : "";
  if (arch != "x86" && arch != "x64") {
    std::cerr << "usage: addin-registry-wxs x86|x64 FILE_ID OUTPUT\n";
    return 2;
  }
  const driver::com_component::ModuleBitness bitness = arch == "x64" ? driver::com_component::ModuleBitness::X64 : driver::com_component::ModuleBitness::X86;
  const std::string module = std::string("[#") + argv[2] + "]";
  std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<!-- Made by addin-registry-wxs from the table DllRegisterServer writes (driver/com_component/addin_registry_table.cpp). -->\n"
      "<Include>\n";
  for (const driver::com_component::RegistryValue& v : driver::com_component::AddInRegistryValues(module, bitness)) {
    if (v.value != module && (HoldsReference(v.key) || HoldsReference(v.name) || HoldsReference(v.value))) {
      std::cerr << "addin-registry-wxs: " << v.key << " holds a bracket the installer would take as a reference\n";
      return 1;
    }
    text += "  <RegistryValue Root=\"HKCR\" Key=\"" + XmlAttribute(v.key) + "\"";
    if (!v.name.empty()) text += " Name=\"" + XmlAttribute(v.name) + "\"";
    text += " Value=\"" + XmlAttribute(v.value) + "\" Type=\"string\"/>\n";
  }
  text += "</Include>\n";
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "addin-registry-wxs: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
