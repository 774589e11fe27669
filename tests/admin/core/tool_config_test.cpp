// DisplayAdmin.conf: the firmware file key and the converters' access code.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include <string>

#include "admin/core/tool_config.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unusual_files.h"

namespace admin {
namespace {

using namespace std::string_literals;

class ToolConfigTest : public ::testing::Test {
 protected:
  ToolConfig WithContent(const std::string& content) {
    testing_support::WriteFile(path_, content);
    return ToolConfig::Load(path_);
  }

  testing_support::TempDir dir_;
  std::string path_ = dir_.File("DisplayAdmin.conf");
};

TEST_F(ToolConfigTest, ReadsWellFormedValues) {
  const ToolConfig config = WithContent(
      "; comment\r\n[Firmware]\r\nfilekey = 00112233445566778899aabbccddeeFF0123456789AB\r\n"
      "[CONVERTERS]\r\nAccessCode=012345\r\n");
  std::string key, code, error;
  ASSERT_TRUE(config.FirmwareFileKey(key, error)) << error;
  EXPECT_EQ(key, "\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF\x01\x23\x45\x67\x89\xAB"s);
  ASSERT_TRUE(config.ConverterAccessCode(code, error)) << error;
  EXPECT_EQ(code, "012345");
}

TEST_F(ToolConfigTest, MalformedFileKeysAreRefusedWithAMessage) {
  const std::string good = "00112233445566778899AABBCCDDEEFF0123456789AB";
  for (const std::string& value : {""s, good.substr(1), good + "0", good.substr(2) + "G0", good.substr(2) + " 0",
                                   "0x" + good.substr(2), good.substr(0, 42) + "-1"}) {
    const ToolConfig config = WithContent("[firmware]\nFileKey=" + value + "\n");
    std::string key = "unchanged", error;
    EXPECT_FALSE(config.FirmwareFileKey(key, error)) << value;
    EXPECT_EQ(key, "unchanged") << value;
    EXPECT_NE(error.find("[firmware] FileKey"), std::string::npos) << error;
    EXPECT_NE(error.find(path_), std::string::npos) << error;
  }
}

TEST_F(ToolConfigTest, MalformedAccessCodesAreRefusedWithAMessage) {
  for (const std::string value : {"", "12345", "1234567", "12a456", "-12345", "12 456", "١٢٣٤٥٦"}) {
    const ToolConfig config = WithContent("[converters]\nAccessCode=" + value + "\n");
    std::string code, error;
    EXPECT_FALSE(config.ConverterAccessCode(code, error)) << value;
    EXPECT_NE(error.find("[converters] AccessCode"), std::string::npos) << error;
  }
}

TEST_F(ToolConfigTest, MissingValuesAndFilesAreNamed) {
  std::string value, error;
  const ToolConfig onlyCode = WithContent("[converters]\nAccessCode=654321\n");
  EXPECT_FALSE(onlyCode.FirmwareFileKey(value, error));
  EXPECT_NE(error.find("[firmware] FileKey"), std::string::npos) << error;
  EXPECT_TRUE(onlyCode.ConverterAccessCode(value, error));

  const ToolConfig missing = ToolConfig::Load(dir_.File("nowhere.conf"));
  EXPECT_FALSE(missing.FirmwareFileKey(value, error));
  EXPECT_NE(error.find(dir_.File("nowhere.conf")), std::string::npos) << error;
  EXPECT_FALSE(missing.ConverterAccessCode(value, error));
}

TEST_F(ToolConfigTest, AFileThatCannotBeReadIsNamedWithTheReason) {
  for (const auto& c : testing_support::UnusualFiles(platform::kMaxProfileFileSize)) {
    std::filesystem::remove(path_);
    c.make(path_);
    alarm(10);  // a reader that blocks ends the test instead of hanging it
    const ToolConfig config = ToolConfig::Load(path_);
    alarm(0);
    std::string value, error;
    EXPECT_FALSE(config.FirmwareFileKey(value, error)) << c.name;
    EXPECT_NE(error.find(path_), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(ToolConfigSample, TheShippedSampleBesideTheProgramsIsValid) {
  const ToolConfig config = ToolConfig::Load(testing_support::BinDir() + "/DisplayAdmin.conf");
  std::string key, code, error;
  EXPECT_TRUE(config.FirmwareFileKey(key, error)) << error;
  EXPECT_EQ(key.size(), 22u);
  EXPECT_TRUE(config.ConverterAccessCode(code, error)) << error;
}

}  // namespace
}  // namespace admin
