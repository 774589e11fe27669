// libVorlanCDNative.so as a file: it exports exactly what the platform looks for, and it
// needs nothing from the system but its C library (the C++ runtime is inside), so it loads
// on any till whose glibc is at least the one its symbol versions name.
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/module_dependencies.h"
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
  const auto module = testing_support::ReadModuleDependencies(Module());
  ASSERT_EQ(module.error, "");
  for (const std::string& library : module.libraries)
    EXPECT_TRUE(library == "libc.so.6" || library == "libm.so.6" || library == "ld-linux-x86-64.so.2")
        << "needs " << library;

  // Every versioned symbol it takes from the system is glibc's; none from the C++ runtime.
  std::string newest = "2.0";
  for (const auto& need : module.versions) {
    EXPECT_EQ(need.version.rfind("GLIBC_", 0), 0u) << need.version << " of " << need.library;
    if (testing_support::GlibcVersionAfter(need.version, newest)) newest = need.version.substr(6);
  }
  // The oldest glibc this build's module runs on: the build system's own, set by the static
  // C++ runtime (arc4random for std::random_device, _dl_find_object for unwinding). The tills'
  // older systems get the module of scripts/old-glibc-build (old_glibc_module_versions_test).
  EXPECT_FALSE(testing_support::GlibcVersionAfter("GLIBC_" + newest, "2.36")) << "the module now needs glibc " << newest;
  RecordProperty("oldest_glibc", newest);
}

}  // namespace
