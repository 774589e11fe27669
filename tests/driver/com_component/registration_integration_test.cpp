// DllRegisterServer and DllUnregisterServer of a private copy of the built module,
// against a private registry store.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/com/registry_tree.h"
#include "tests/driver/com_component/installed_component.h"

namespace {

using namespace com;
using com_testing::InstalledComponent;
using testing_support::ReadFile;
using testing_support::WriteFile;

const std::string kClass = "CLSID\\{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}";
const std::string kLibrary = "TypeLib\\{24F94C52-5222-4375-8095-3C2DE25DB422}";
const std::string kWin = sizeof(void*) == 8 ? "win64" : "win32";

class Registration : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(installed.registered, S_OK); }
  std::string StorePath() const { return installed.dir.File("classes.reg"); }
  RegistryTree Store() const {
    RegistryTree tree;
    std::string error;
    EXPECT_TRUE(RegistryTree::Parse(ReadFile(StorePath()), tree, error)) << error;
    return tree;
  }
  void Edit(const std::function<void(RegistryTree&)>& change) const {
    RegistryTree tree = Store();
    change(tree);
    WriteFile(StorePath(), tree.Print());
  }
  InstalledComponent installed;
};

TEST_F(Registration, WritesTheClassItsProgIdsAndTheTypeLibrary) {
  const RegistryTree store = Store();
  std::vector<std::string> keys = store.Keys();
  std::vector<std::string> expected = {
      "AddIn.VorlanDCComSrv",
      "AddIn.VorlanDCComSrv\\CLSID",
      "AddIn.VorlanDCComSrv.1",
      "AddIn.VorlanDCComSrv.1\\CLSID",
      "CLSID",
      kClass,
      kClass + "\\InprocServer32",
      kClass + "\\ProgID",
      kClass + "\\VersionIndependentProgID",
      "TypeLib",
      kLibrary,
      kLibrary + "\\1.0",
      kLibrary + "\\1.0\\0",
      kLibrary + "\\1.0\\0\\" + kWin,
      kLibrary + "\\1.0\\FLAGS",
  };
  std::sort(keys.begin(), keys.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keys, expected);

  const std::string clsid = "{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}";
  const std::pair<std::string, std::string> values[] = {
      {"AddIn.VorlanDCComSrv.1", "VorlanDCComSrv Class"},
      {"AddIn.VorlanDCComSrv.1\\CLSID", clsid},
      {"AddIn.VorlanDCComSrv", "VorlanDCComSrv Class"},
      {"AddIn.VorlanDCComSrv\\CLSID", clsid},
      {kClass, "VorlanDCComSrv Class"},
      {kClass + "\\ProgID", "AddIn.VorlanDCComSrv.1"},
      {kClass + "\\VersionIndependentProgID", "AddIn.VorlanDCComSrv"},
      {kClass + "\\InprocServer32", installed.module},
      {kLibrary + "\\1.0", "AddIn 1.0 Type Library"},
      {kLibrary + "\\1.0\\0\\" + kWin, installed.module},
  };
  for (const auto& [key, value] : values) EXPECT_EQ(store.GetString(key, ""), value) << key;
  EXPECT_EQ(store.GetString(kClass + "\\InprocServer32", "ThreadingModel"), "both");
}

TEST_F(Registration, ReplacesTheClassKeyAsAWhole) {
  Edit([](RegistryTree& tree) {
    tree.SetString(kClass + "\\Stale", "", "from an older registration");
    tree.SetString(kClass + "\\InprocServer32", "Stale", "old value");
    tree.SetString(kClass + "\\InprocServer32", "", "/old/path.so");
    tree.SetString("CLSID\\{00000000-1111-2222-3333-444444444444}", "", "another class");
  });
  // Registered again from another place.
  const std::string moved = installed.dir.File("moved.so");
  std::filesystem::copy_file(installed.module, moved);
  ASSERT_EQ(CallServerRegistration(moved, false), S_OK);
  const RegistryTree store = Store();
  EXPECT_FALSE(store.HasKey(kClass + "\\Stale"));
  EXPECT_EQ(store.GetString(kClass + "\\InprocServer32", "Stale"), std::nullopt);
  EXPECT_EQ(store.GetString(kClass + "\\InprocServer32", ""), moved);
  EXPECT_EQ(store.GetString(kLibrary + "\\1.0\\0\\" + kWin, ""), moved);
  EXPECT_EQ(store.GetString("CLSID\\{00000000-1111-2222-3333-444444444444}", ""), "another class");
}

TEST_F(Registration, UnregisteringRemovesTheClassAndItsProgIdsOnly) {
  Edit([](RegistryTree& tree) { tree.SetString("CLSID\\{00000000-1111-2222-3333-444444444444}", "", "another"); });
  ASSERT_EQ(CallServerRegistration(installed.module, true), S_OK);
  const RegistryTree store = Store();
  EXPECT_FALSE(store.HasKey("AddIn.VorlanDCComSrv"));
  EXPECT_FALSE(store.HasKey("AddIn.VorlanDCComSrv.1"));
  EXPECT_FALSE(store.HasKey(kClass));
  EXPECT_FALSE(store.HasKey(kClass + "\\InprocServer32"));
  EXPECT_TRUE(store.HasKey("CLSID"));
  EXPECT_EQ(store.GetString("CLSID\\{00000000-1111-2222-3333-444444444444}", ""), "another");
  EXPECT_EQ(store.GetString(kLibrary + "\\1.0", ""), "AddIn 1.0 Type Library");
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(u"AddIn.VorlanDCComSrv", &clsid), CO_E_CLASSSTRING);

  // Nothing left to remove is no failure, and writes nothing.
  const std::string before = ReadFile(StorePath());
  EXPECT_EQ(CallServerRegistration(installed.module, true), S_OK);
  EXPECT_EQ(ReadFile(StorePath()), before);
  std::filesystem::remove(StorePath());
  EXPECT_EQ(CallServerRegistration(installed.module, true), S_OK);
  EXPECT_FALSE(std::filesystem::exists(StorePath()));
}

TEST_F(Registration, FailsWhenTheStoreCannotBeWrittenOrRead) {
  // A file where the store's directory should be.
  WriteFile(installed.dir.File("blocker"), "x");
  setenv("VORLANCD_REGISTRY", installed.dir.File("blocker/classes.reg").c_str(), 1);
  EXPECT_TRUE(Failed(CallServerRegistration(installed.module, false)));

  // A store that is no store is neither trusted nor overwritten.
  setenv("VORLANCD_REGISTRY", StorePath().c_str(), 1);
  WriteFile(StorePath(), "not a registry\n");
  EXPECT_TRUE(Failed(CallServerRegistration(installed.module, false)));
  EXPECT_TRUE(Failed(CallServerRegistration(installed.module, true)));
  EXPECT_EQ(ReadFile(StorePath()), "not a registry\n");
}

TEST_F(Registration, CreatesTheStoreAndItsDirectoryWhenMissing) {
  const std::string fresh = installed.dir.File("new/dir/classes.reg");
  setenv("VORLANCD_REGISTRY", fresh.c_str(), 1);
  ASSERT_EQ(CallServerRegistration(installed.module, false), S_OK);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"AddIn.VorlanDCComSrv.1", &clsid), S_OK);
  EXPECT_TRUE(clsid == driver::component::CLSID_AddIn);
}

}  // namespace
