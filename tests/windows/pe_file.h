#pragma once
// What a Windows module is linked against and what it exports, from objdump's view of its
// import and export tables.
#include <cctype>
#include <cstdio>
#include <set>
#include <string>

namespace windows_testing {

inline std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p) pclose(p);
  return out;
}

// The x86-64 objdump reads the modules of both bitnesses.
inline std::string Objdump(const std::string& path) { return Shell("x86_64-w64-mingw32-objdump -p '" + path + "'"); }

// Whether the module is built for x86-64 (PE32+) rather than x86 (PE32).
inline bool Is64Bit(const std::string& path) { return Objdump(path).find("(PE32+)") != std::string::npos; }

// The DLLs of the import table, upper case.
inline std::set<std::string> ImportedDlls(const std::string& path) {
  std::set<std::string> names;
  std::string out = Objdump(path);
  size_t pos = 0;
  while ((pos = out.find("DLL Name: ", pos)) != std::string::npos) {
    pos += 10;
    std::string name = out.substr(pos, out.find('\n', pos) - pos);
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    names.insert(name);
  }
  return names;
}

// The names of the export table; empty when objdump shows none.
inline std::set<std::string> ExportedNames(const std::string& path) {
  std::string out = Objdump(path);
  std::set<std::string> names;
  size_t at = out.find("[Ordinal/Name Pointer] Table");
  if (at == std::string::npos) return names;
  // The table's lines read "[   n] name" up to the first empty line.
  size_t pos = out.find('\n', at) + 1;
  for (size_t end; (end = out.find('\n', pos)) != std::string::npos && end > pos; pos = end + 1) {
    std::string line = out.substr(pos, end - pos);
    size_t bracket = line.find("] ");
    if (bracket == std::string::npos) break;
    names.insert(line.substr(bracket + 2));
  }
  return names;
}

// What a program of ours may import: the system's DLLs and our own link library.
inline const std::set<std::string> kSystemDlls = {"KERNEL32.DLL", "USER32.DLL",  "ADVAPI32.DLL", "OLE32.DLL",
                                                  "OLEAUT32.DLL", "WS2_32.DLL",  "MSVCRT.DLL",   "SHELL32.DLL",
                                                  "BCRYPT.DLL",   "GDI32.DLL",   "RPCRT4.DLL"};

}  // namespace windows_testing
