// The modules 1C loads on Linux, as scripts/old-glibc-build makes them, load on glibc 2.28:
// they need no symbol version of a later glibc and no library but glibc's own. The reader of
// what a module needs is checked against binutils on this build's own module, which Debian
// 12's toolchain makes and which does need a later glibc.
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/native/old_glibc_build.h"
#include "tests/support/module_dependencies.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::GlibcVersionAfter;
using testing_support::ModuleDependencies;
using testing_support::ReadModuleDependencies;

const char kOldestGlibc[] = "2.28";  // Astra Linux SE 1.7, RED OS 7.3 (docs/1c.md)

// The libraries of glibc itself: on 2.28 the threads and dlopen still have their own.
const std::set<std::string> kGlibcLibraries = {"libc.so.6", "libm.so.6", "libpthread.so.0", "libdl.so.2",
                                               "ld-linux-x86-64.so.2"};

// Everything `module` needs that glibc 2.28 does not give, one line each.
std::vector<std::string> NeedsBeyondOldestGlibc(const ModuleDependencies& module) {
  std::vector<std::string> beyond;
  for (const std::string& library : module.libraries)
    if (!kGlibcLibraries.contains(library)) beyond.push_back("the library " + library);
  for (const auto& need : module.versions) {
    if (!GlibcVersionAfter(need.version, kOldestGlibc)) continue;
    std::string line = need.version + " of " + need.library + ":";
    for (const std::string& symbol : need.symbols) line += " " + symbol;
    beyond.push_back(line);
  }
  return beyond;
}

using OldGlibcModules = OldGlibcBuildTest;

TEST_F(OldGlibcModules, NeedNoGlibcAfter228AndNoOtherLibrary) {
  for (const std::string& name : modules_) {
    const ModuleDependencies module = ReadModuleDependencies(Module(name));
    ASSERT_EQ(module.error, "");
    EXPECT_THAT(module.libraries, testing::Contains("libc.so.6")) << name;
    EXPECT_THAT(NeedsBeyondOldestGlibc(module), testing::IsEmpty()) << name << " does not load on glibc " << kOldestGlibc;
  }
}

TEST(ModuleDependencies, ReadsWhatBinutilsReadsAndSeesTheLaterGlibcOfThisBuildsModule) {
  const std::string path = testing_support::BinDir() + "/libVorlanCDNative.so";
  const ModuleDependencies module = ReadModuleDependencies(path);
  ASSERT_EQ(module.error, "");

  // objdump -T names each undefined symbol with the version it is bound to: "(GLIBC_2.34) pthread_once".
  const auto objdump = testing_support::RunProgram("/usr/bin/env", {"objdump", "-T", path});
  ASSERT_EQ(objdump.exitCode, 0) << objdump.err;
  std::set<std::string> expected, read;
  std::istringstream lines(objdump.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t open = line.find("*UND*");
    const size_t version = line.find('(', open == std::string::npos ? line.size() : open);
    if (version == std::string::npos) continue;
    const size_t close = line.find(')', version);
    const size_t name = line.find_first_not_of(' ', close + 1);  // after the column's padding
    expected.insert(line.substr(name) + "@" + line.substr(version + 1, close - version - 1));
  }
  for (const auto& need : module.versions)
    for (const std::string& symbol : need.symbols) read.insert(symbol + "@" + need.version);
  EXPECT_EQ(read, expected);
  EXPECT_THAT(module.libraries, testing::Contains("libc.so.6"));
  // Built against glibc 2.36, it needs more than 2.28: the test of the old build can fail.
  EXPECT_THAT(NeedsBeyondOldestGlibc(module), testing::Not(testing::IsEmpty()));
}

TEST(ModuleDependencies, ReadsNoFileThatIsNotA64BitElfModule) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.File("text.so"), "not an ELF file");
  EXPECT_NE(ReadModuleDependencies(dir.File("text.so")).error, "");
  std::string cut = testing_support::ReadFile(testing_support::BinDir() + "/libVorlanCDNative.so").substr(0, 200);
  testing_support::WriteFile(dir.File("cut.so"), cut);
  EXPECT_NE(ReadModuleDependencies(dir.File("cut.so")).error, "");
  EXPECT_NE(ReadModuleDependencies(dir.File("missing.so")).error, "");
}

TEST(ModuleDependencies, ComparesGlibcVersionsByTheirNumbers) {
  struct Case {
    const char* version;
    bool after228;
  };
  const Case cases[] = {
      {"GLIBC_2.28", false}, {"GLIBC_2.29", true},   {"GLIBC_2.2.5", false}, {"GLIBC_2.3.4", false},
      {"GLIBC_2.34", true},  {"GLIBC_3.0", true},    {"GLIBC_2.28.1", true}, {"GLIBC_PRIVATE", true},
      {"GCC_3.0", false},    {"GLIBCXX_3.4.29", false},
  };
  for (const Case& c : cases) EXPECT_EQ(GlibcVersionAfter(c.version, "2.28"), c.after228) << c.version;
}

}  // namespace
