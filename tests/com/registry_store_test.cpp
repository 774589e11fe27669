// The registry store on disk and activation through it, short of a real component.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <filesystem>

#include "platform/com/activation.h"
#include "platform/com/registry.h"
#include "platform/com/server_module.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unusual_files.h"

namespace {

using namespace com;
using testing_support::ReadFile;
using testing_support::ScopedEnvironment;
using testing_support::TempDir;
using testing_support::WriteFile;

class RegistryStore : public ::testing::Test {
 protected:
  void SetUp() override { env.Set("VORLANCD_REGISTRY", store.c_str()); }
  TempDir dir;
  std::string store = dir.File("nested/deeper/classes.reg");
  ScopedEnvironment env;
};

TEST_F(RegistryStore, LiesWhereTheEnvironmentSays) {
  EXPECT_EQ(RegistryStorePath(), store);
  env.Set("VORLANCD_REGISTRY", "");
  env.Set("XDG_DATA_HOME", "/data/home");
  EXPECT_EQ(RegistryStorePath(), "/data/home/vorlancd/classes.reg");
  env.Set("XDG_DATA_HOME", "relative/ignored");
  env.Set("HOME", "/home/someone");
  EXPECT_EQ(RegistryStorePath(), "/home/someone/.local/share/vorlancd/classes.reg");
  env.Set("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(RegistryStorePath(), "/home/someone/.local/share/vorlancd/classes.reg");
}

TEST_F(RegistryStore, CommitCreatesTheStoreWithItsDirectoriesAndReadsBack) {
  ClassesRootEdit edit;
  edit.SetString("Thing.1\\CLSID", "", "{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}");
  std::string error;
  ASSERT_EQ(edit.Commit(error), S_OK) << error;
  EXPECT_EQ(ClassesRootGetString("THING.1\\clsid", ""), "{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}");
  // Replaced atomically: no temporary file stays beside the store.
  size_t files = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir.File("nested/deeper"))) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);

  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"Thing.1", &clsid), S_OK);
  EXPECT_EQ(GuidToString(clsid), "{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}");
}

TEST_F(RegistryStore, ANoOpCommitWritesNothing) {
  ClassesRootEdit edit;
  edit.DeleteTree("Nothing\\Here");
  std::string error;
  EXPECT_EQ(edit.Commit(error), S_OK);
  EXPECT_FALSE(std::filesystem::exists(store));
}

TEST_F(RegistryStore, AStoreThatIsNoStoreIsLeftAsItIs) {
  std::filesystem::create_directories(dir.File("nested/deeper"));
  WriteFile(store, "this is not a registry file\n");
  ClassesRootEdit edit;
  edit.SetString("Thing", "", "value");
  std::string error;
  EXPECT_EQ(edit.Commit(error), REGDB_E_READREGDB);
  EXPECT_NE(error.find(store), std::string::npos) << error;
  EXPECT_EQ(ReadFile(store), "this is not a registry file\n");
}

TEST_F(RegistryStore, AStoreThatIsNoRegularFileIsNeitherReadNorReplaced) {
  std::filesystem::create_directories(dir.File("nested/deeper"));
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
  } cases[] = {{"Fifo", testing_support::MakeFifo}, {"LinkToDevZero", testing_support::MakeLinkToDevZero}};
  for (const Case& c : cases) {
    std::filesystem::remove(store);
    c.make(store);
    ClassesRootEdit edit;
    edit.SetString("Thing", "", "value");
    std::string error;
    alarm(10);  // a reader that blocks ends the test instead of hanging it
    EXPECT_EQ(edit.Commit(error), REGDB_E_READREGDB) << c.name;
    EXPECT_EQ(ClassesRootGetString("Thing", ""), std::nullopt) << c.name;
    alarm(0);
    EXPECT_NE(error.find(store), std::string::npos) << error;
    EXPECT_NE(error.find("Not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(store))) << c.name << " replaced";
  }
}

TEST_F(RegistryStore, AStoreThatCannotBeWrittenIsAFailure) {
  // A file where a directory should be stops even root.
  WriteFile(dir.File("file"), "x");
  const std::string blocked = dir.File("file/classes.reg");
  env.Set("VORLANCD_REGISTRY", blocked.c_str());
  ClassesRootEdit edit;
  edit.SetString("Thing", "", "value");
  std::string error;
  EXPECT_EQ(edit.Commit(error), REGDB_E_WRITEREGDB);
  EXPECT_FALSE(error.empty());

  env.Set("VORLANCD_REGISTRY", store.c_str());
  ClassesRootEdit unholdable;
  unholdable.SetString("Thing", "", "line\nbreak");
  EXPECT_EQ(unholdable.Commit(error), E_INVALIDARG);
  EXPECT_FALSE(std::filesystem::exists(store));
}

TEST_F(RegistryStore, ProgIdLookupFailsForWhatIsNotRegistered) {
  ClassesRootEdit edit;
  edit.SetString("Broken\\CLSID", "", "{not a guid}");
  edit.SetString("NoClass", "", "a ProgID key without CLSID");
  std::string error;
  ASSERT_EQ(edit.Commit(error), S_OK) << error;
  CLSID clsid{};
  for (const char16_t* progId : {u"Missing", u"Broken", u"NoClass", u"", u"Broken\\CLSID\\.."})
    EXPECT_EQ(CLSIDFromProgID(progId, &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
  EXPECT_EQ(CLSIDFromProgID(u"Broken", nullptr), E_INVALIDARG);
}

constexpr GUID kClass = MakeGuid("{0D7E5A8C-3E44-4B1B-9C2F-5A6B7C8D9E01}");

void RegisterServerPath(const std::string& path) {
  ClassesRootEdit edit;
  edit.SetString("CLSID\\" + GuidToString(kClass) + "\\InprocServer32", "", path);
  std::string error;
  ASSERT_EQ(edit.Commit(error), S_OK) << error;
}

TEST_F(RegistryStore, ActivationSaysWhyAClassCannotBeCreated) {
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IUnknown::kIid, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IUnknown::kIid, nullptr), E_POINTER);

  RegisterServerPath(dir.File("missing.so"));
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IUnknown::kIid, &object), CO_E_DLLNOTFOUND);
  EXPECT_NE(LastLoadError().find("missing.so"), std::string::npos) << LastLoadError();

  // A real library that is no COM server: the C++ runtime this test runs on.
  const std::string runtime = ServerModulePath(reinterpret_cast<const void*>(&std::terminate));
  ASSERT_FALSE(runtime.empty());
  ASSERT_EQ(runtime.front(), '/');
  RegisterServerPath(runtime);
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IUnknown::kIid, &object), CO_E_ERRORINDLL);
  EXPECT_EQ(CallServerRegistration(runtime, false), CO_E_ERRORINDLL);
  EXPECT_EQ(CallServerRegistration(dir.File("missing.so"), true), CO_E_DLLNOTFOUND);
}

}  // namespace
