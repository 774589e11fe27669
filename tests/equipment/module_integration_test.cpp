// libVorlanCDEquipment.so as a file: it exports exactly what the platform looks for and needs
// nothing from the system but its C library (the C++ runtime and expat are inside).
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Module() { return testing_support::BinDir() + "/libVorlanCDEquipment.so"; }

std::string Tool(const std::string& tool, const std::vector<std::string>& args) {
  std::vector<std::string> all = {tool};
  all.insert(all.end(), args.begin(), args.end());
  auto r = testing_support::RunProgram("/usr/bin/env", all);
  EXPECT_EQ(r.exitCode, 0) << tool << ": " << r.err;
  return r.out;
}

// This build's module, the Debian package's copy: the C library and Debian's expat. The module
// of the ZIP, built on Debian 11, carries expat inside (OldGlibcModules checks what it needs).
TEST(EquipmentModule, ExportsExactlyWhatThePlatformLooksForAndNeedsOnlyTheCLibraryAndExpat) {
  std::set<std::string> names;
  std::istringstream out(Tool("nm", {"-D", "--defined-only", Module()}));
  for (std::string line; std::getline(out, line);) names.insert(line.substr(line.rfind(' ') + 1));
  EXPECT_EQ(names, (std::set<std::string>{"DestroyObject", "GetAttachType", "GetClassNames", "GetClassObject",
                                          "SetPlatformCapabilities"}));
#if !defined(__SANITIZE_ADDRESS__)
  const std::string dynamic = Tool("readelf", {"-d", Module()});
  const std::regex neededLine(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
  for (std::sregex_iterator it(dynamic.begin(), dynamic.end(), neededLine), end; it != end; ++it) {
    const std::string library = (*it)[1];
    EXPECT_TRUE(library == "libc.so.6" || library == "libm.so.6" || library == "ld-linux-x86-64.so.2" ||
                library == "libexpat.so.1")
        << "needs " << library;
  }
#endif
}

}  // namespace
