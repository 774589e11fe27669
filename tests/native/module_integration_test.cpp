// libVorlanCDNative.so as a file: it exports exactly what the platform looks for, and it
// needs nothing from the system but its C library (the C++ runtime is inside), so it loads
// on any till whose glibc is at least the one its symbol versions name.
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::RunProgram;

std::string Module() { return testing_support::BinDir() + "/libVorlanCDNative.so"; }

std::string Tool(const std::string& tool, const std::vector<std::string>& args) {
  auto r = RunProgram("/usr/bin/env", [&] {
    std::vector<std::string> all = {tool};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }());
  EXPECT_EQ(r.exitCode, 0) << tool << ": " << r.err;
  return r.out;
}

TEST(NativeModule, ExportsExactlyWhatThePlatformLooksFor) {
  std::set<std::string> names;
  std::istringstream out(Tool("nm", {"-D", "--defined-only", Module()}));
  for (std::string line; std::getline(out, line);) names.insert(line.substr(line.rfind(' ') + 1));
  EXPECT_EQ(names, (std::set<std::string>{"DestroyObject", "GetAttachType", "GetClassNames", "GetClassObject",
                                          "SetPlatformCapabilities"}));
}

TEST(NativeModule, NeedsNothingButTheCLibrary) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer build links its runtimes";
#endif
  std::set<std::string> needed;
  const std::regex neededLine(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
  const std::string dynamic = Tool("readelf", {"-d", Module()});
  for (std::sregex_iterator it(dynamic.begin(), dynamic.end(), neededLine), end; it != end; ++it)
    needed.insert((*it)[1]);
  for (const std::string& library : needed)
    EXPECT_TRUE(library == "libc.so.6" || library == "libm.so.6" || library == "ld-linux-x86-64.so.2")
        << "needs " << library;

  // Every versioned symbol it takes from the system is glibc's; none from the C++ runtime.
  const std::string symbols = Tool("objdump", {"-T", Module()});
  const std::regex version(R"(\((GLIBC|GLIBCXX|CXXABI|GCC)_([0-9.]+)\))");
  std::string newest = "2.0";
  auto older = [](const std::string& a, const std::string& b) {
    int a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    std::sscanf(a.c_str(), "%d.%d", &a1, &a2);
    std::sscanf(b.c_str(), "%d.%d", &b1, &b2);
    return a1 != b1 ? a1 < b1 : a2 < b2;
  };
  for (std::sregex_iterator it(symbols.begin(), symbols.end(), version), end; it != end; ++it) {
    EXPECT_EQ((*it)[1], "GLIBC") << (*it)[0];
    if ((*it)[1] == "GLIBC" && older(newest, (*it)[2])) newest = (*it)[2];
  }
  // The oldest glibc the module runs on, named in docs/1c.md: the build system's own, set by
  // the static C++ runtime (arc4random for std::random_device, _dl_find_object for unwinding).
  EXPECT_FALSE(older("2.36", newest)) << "the module now needs glibc " << newest;
  RecordProperty("oldest_glibc", newest);
}

}  // namespace
