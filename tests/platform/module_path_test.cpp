#include "platform/module_path.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

using testing_support::BinDir;
using testing_support::TempDir;

namespace {
int FunctionOfThisProgram() { return 42; }
}  // namespace

TEST(ModulePath, ExecutableAndItsOwnFunctionsShareADirectory) {
  const std::string dir = platform::ExecutableDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(std::filesystem::path(dir).is_absolute());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "platform_module_path_test"));
  EXPECT_EQ(platform::ModuleDirectory(reinterpret_cast<const void*>(&FunctionOfThisProgram)), dir);
}

TEST(ModulePath, AddressOutsideAnyModuleGivesNothing) {
  int onTheStack = 0;
  EXPECT_EQ(platform::ModuleDirectory(&onTheStack), "");
  EXPECT_EQ(platform::ModuleDirectory(nullptr), "");
}

// A module loaded through a link, from a directory far longer than the 260 characters
// a fixed buffer would hold: the real, whole directory comes back.
TEST(ModulePath, LongDirectoryReachedThroughALinkIsResolvedWhole) {
  TempDir root;
  std::filesystem::path deep = root.Path();
  for (int i = 0; i < 12; ++i) deep /= std::string(50, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  ASSERT_GT(deep.string().size(), 600u);
  std::filesystem::copy_file(BinDir() + "/VorlanCDComServer.so", deep / "VorlanCDComServer.so");
  const std::filesystem::path link = std::filesystem::path(root.Path()) / "short";
  std::filesystem::create_directory_symlink(deep, link);

  void* handle = dlopen((link / "VorlanCDComServer.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  void* function = dlsym(handle, "gw1");
  ASSERT_NE(function, nullptr);
  const std::string dir = platform::ModuleDirectory(function);
  dlclose(handle);
  EXPECT_EQ(dir, deep.string());
}

TEST(ModulePath, JoinPathAddsOneSeparator) {
  EXPECT_EQ(platform::JoinPath("/opt/vorlan", "settings.ini"), "/opt/vorlan/settings.ini");
  EXPECT_EQ(platform::JoinPath("/opt/vorlan/", "settings.ini"), "/opt/vorlan/settings.ini");
  EXPECT_EQ(platform::JoinPath("/", "settings.ini"), "/settings.ini");
  EXPECT_EQ(platform::JoinPath("", "settings.ini"), "settings.ini");
}
