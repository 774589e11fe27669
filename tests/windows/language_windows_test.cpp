// displayctl.exe's language under Wine (32- and 64-bit): its own messages come from the
// Russian catalogue built into the program under a Russian interface language (the
// prefix's locale) and stay English under an English one; the system's reason follows
// the same language. Every command-line program answers --version.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/language_check.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_prefix.h"
#include "vorlan/package_version.h"

namespace fs = std::filesystem;
using testing_support::WindowsArch;

namespace {

class WindowsLanguage : public ::testing::TestWithParam<WindowsArch> {
 protected:
  void SetUp() override {
    if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
    const std::string bin = testing_support::WindowsBinDir(GetParam());
    prefix_ = std::make_unique<testing_support::WinePrefix>(GetParam());
    ASSERT_TRUE(prefix_->Ok()) << "the Wine prefix could not be made";
    const std::string app = prefix_->Path() + "/drive_c/vorlancd";
    fs::create_directories(app);
    for (const char* file : {"displayctl.exe", "onec-host.exe", "zetlc.dll", "VorlanCDComServer.dll"})
      fs::copy_file(bin + "/" + file, app + "/" + file, fs::copy_options::overwrite_existing);
    // A display on a COM port that the prefix does not have.
    std::error_code ec;
    fs::remove(prefix_->Path() + "/dosdevices/com9", ec);
    testing_support::WriteFile(app + "/settings.ini", "[VORLANCD0]\r\nfNum=3\r\nfComPortName=COM9\r\n");
  }
  void TearDown() override {
    if (prefix_) prefix_->StopServer();
  }

  // The program's output under the interface language of `messages` (a locale name), without
  // the carriage returns of the Windows line ends.
  std::string Output(const std::string& messages, const std::string& command, int& exitCode) {
    std::string out;
    exitCode = testing_support::Shell(prefix_->Environment() + " LC_MESSAGES=" + messages + " wine " + command, out);
    std::erase(out, '\r');
    return out;
  }

  std::unique_ptr<testing_support::WinePrefix> prefix_;
};

}  // namespace

TEST_P(WindowsLanguage, RussianUnderARussianInterfaceLanguageEnglishOtherwiseAndTheVersion) {
  const struct {
    std::string locale, failure, usage, console;
  } cases[] = {
      {"ru_RU.UTF-8", "1: порт или соединение не открылись, или отправка не удалась: Файл не найден.\n", "вызов:\n",
       "в консоль Windows"},
      {"en_US.UTF-8", "1: the port or connection could not be opened, or sending failed: File not found.\n", "usage:\n",
       "in a Windows console"},
  };
  for (const auto& c : cases) {
    int exitCode = -1;
    EXPECT_EQ(Output(c.locale, "'C:\\vorlancd\\displayctl.exe' send 3 x", exitCode), c.failure) << c.locale;
    EXPECT_EQ(exitCode, 1) << c.locale;
    const std::string help = Output(c.locale, "'C:\\vorlancd\\displayctl.exe' --help", exitCode);
    EXPECT_EQ(exitCode, 0) << c.locale;
    EXPECT_EQ(help.rfind(c.usage, 0), 0u) << c.locale << ":\n" << help;
    EXPECT_NE(help.find(c.console), std::string::npos) << c.locale << ":\n" << help;
    EXPECT_EQ(testing_support::LinesWiderThan(help, 80), std::vector<std::string>{}) << c.locale;
    for (size_t start = 0; start < help.size();) {
      const size_t end = std::min(help.find('\n', start), help.size());
      const std::string line = help.substr(start, end - start);
      EXPECT_EQ(testing_support::EnglishWordsAmidRussian(line), std::vector<std::string>{}) << line;
      start = end + 1;
    }
  }
  // In the same prefix, as a prefix costs seconds.
  for (const std::string program : {"displayctl", "onec-host"}) {
    int exitCode = -1;
    EXPECT_EQ(Output("ru_RU.UTF-8", "'C:\\vorlancd\\" + program + ".exe' --version", exitCode),
              program + " (VorlanCD) " + vorlan::kPackageVersion + "\n");
    EXPECT_EQ(exitCode, 0) << program;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsLanguage, ::testing::Values(WindowsArch::X86, WindowsArch::X64),
                         testing_support::ArchParamName);
