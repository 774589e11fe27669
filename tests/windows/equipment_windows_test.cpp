// VorlanCDEquipment.dll as 1C's equipment library on Windows drives it, played by
// onec-host.exe --equipment under Wine: XML through the system's XmlLite, the display on
// COM5 (display-sim's pseudo-terminal), both families, both builds, the system's reason for
// a port that is not there.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/display_sim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"
#include "tests/support/wine_prefix.h"
#include "tests/windows/pe_file.h"

namespace fs = std::filesystem;
using testing_support::DisplaySimProcess;
using testing_support::LinesWithoutCr;
using testing_support::WinePrefix;

namespace {

bool Holds(const std::string& out, const std::string& wanted) {
  for (const std::string& line : LinesWithoutCr(out))
    if (line.find(wanted) != std::string::npos) return true;
  return false;
}

const char* const kFiles[] = {"VorlanCDEquipment.dll", "onec-host.exe"};

class WindowsEquipment : public ::testing::TestWithParam<testing_support::WindowsArch> {
 protected:
  void SetUp() override {
    if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
    const std::string bin = testing_support::WindowsBinDir(GetParam());
    for (const char* file : kFiles)
      ASSERT_TRUE(fs::exists(bin + "/" + file)) << file << " of the Windows build is missing in " << bin;
    prefix_ = std::make_unique<WinePrefix>(GetParam());
    ASSERT_TRUE(prefix_->Ok()) << "the Wine prefix could not be made";
    app_ = prefix_->Path() + "/drive_c/vorlancd";
    fs::create_directories(app_);
    for (const char* file : kFiles) fs::copy_file(bin + "/" + file, app_ + "/" + file);
    display_ = std::make_unique<DisplaySimProcess>(std::vector<std::string>{"--pty", dir_.File("com5")}, dir_.Path());
    ASSERT_TRUE(display_->Started());
    prefix_->LinkComPort(5, display_->Address());
  }
  void TearDown() override {
    if (prefix_) prefix_->StopServer();
  }

  int Host(const std::string& args, std::string& out) {
    return prefix_->Run("'C:\\vorlancd\\onec-host.exe' --equipment 'C:\\vorlancd\\VorlanCDEquipment.dll' " + args, out);
  }

  testing_support::TempDir dir_;
  std::unique_ptr<WinePrefix> prefix_;
  std::string app_;
  std::unique_ptr<DisplaySimProcess> display_;
};

TEST_P(WindowsEquipment, ExportsWhatThePlatformLooksForAndNeedsOnlySystemDlls) {
  EXPECT_EQ(windows_testing::ExportedNames(app_ + "/VorlanCDEquipment.dll"),
            (std::set<std::string>{"DestroyObject", "GetAttachType", "GetClassNames", "GetClassObject",
                                   "SetPlatformCapabilities"}));
  const auto dlls = windows_testing::ImportedDlls(app_ + "/VorlanCDEquipment.dll");
  ASSERT_FALSE(dlls.empty());
  for (const auto& dll : dlls) EXPECT_TRUE(windows_testing::kSystemDlls.count(dll)) << "imports " << dll;
}

TEST_P(WindowsEquipment, PlaysASaleOnCom5OnBothFamilies) {
  std::string out;
  ASSERT_EQ(Host("--set Port=COM5 --set Speed=9600 --set KeepConnection=false", out), 0) << out;
  EXPECT_TRUE(Holds(out, "ПолучитьОписание(): true | <?xml version=\"1.0\" encoding=\"UTF-8\"?><DriverDescription"))
      << out;
  EXPECT_TRUE(Holds(out, std::string("EnvironmentInformation=\"Windows ") +
                             (GetParam() == testing_support::WindowsArch::X86 ? "x86" : "x64") + "\""))
      << out;
  EXPECT_TRUE(Holds(out, "ТестированиеОборудования(...): true | Дисплей COM5 (9600 бит/с) открыт")) << out;
  ASSERT_EQ(Host("--revision 4002 --english --set Port=COM5", out), 0) << out;
  EXPECT_TRUE(Holds(out, "GetOutputParameters(1): true | 20 | 2")) << out;
  const auto frames = display_->WaitForFrames(12);
  ASSERT_EQ(frames.size(), 12u) << display_->LogText();
  for (size_t first : {0u, 6u}) {
    EXPECT_EQ(frames[first].row1, "Молоко ультрапастери");
    EXPECT_EQ(frames[first + 2].row2, "  Итого: 1 234,50   ");
    EXPECT_EQ(frames[first + 5].row1, "   Тест VorlanCD    ");
  }
}

TEST_P(WindowsEquipment, AMissingPortAndBrokenParametersAreAnsweredWithTheReason) {
  prefix_->UseInterfaceLanguage("en_US.UTF-8");
  std::string out;
  EXPECT_EQ(Host("--set Port=COM9", out), 1) << out;
  EXPECT_TRUE(Holds(out, "ПолучитьОшибку: 2 Не удалось открыть COM9: ")) << out;
  EXPECT_EQ(Host("--set ConnectionType=Serial", out), 1) << out;
  EXPECT_TRUE(Holds(out, "ПолучитьОшибку: 5 Параметр ConnectionType: значение «Serial» не подходит")) << out;
  EXPECT_TRUE(display_->Frames().empty());
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsEquipment,
                         ::testing::Values(testing_support::WindowsArch::X86, testing_support::WindowsArch::X64),
                         testing_support::ArchParamName);

}  // namespace
