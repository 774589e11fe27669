#pragma once
// What a shared module (64-bit little-endian ELF) asks of the system when it is loaded: the
// libraries it names and the symbol versions it needs from them, read from the file's own
// dynamic section and GNU version tables, as the dynamic loader reads them.
#include <string>
#include <vector>

namespace testing_support {

struct NeededVersion {
  std::string library;  // "libc.so.6"
  std::string version;  // "GLIBC_2.28"
  std::vector<std::string> symbols;  // the module's undefined symbols bound to it
};

struct ModuleDependencies {
  std::string error;  // why the file could not be read; empty when it was
  std::vector<std::string> libraries;  // DT_NEEDED, in the file's order
  std::vector<NeededVersion> versions;
};

ModuleDependencies ReadModuleDependencies(const std::string& path);

// Whether "GLIBC_a.b[.c]" names a release after `release` ("2.28"); a glibc version that is not
// a release number (GLIBC_PRIVATE) counts as newer, since only that very build has it. Another
// library's version (GCC_3.0) is not glibc's: false.
bool GlibcVersionAfter(const std::string& version, const std::string& release);

}  // namespace testing_support
