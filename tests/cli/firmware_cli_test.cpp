// displayctl firmware check / encode, run as the technician runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "admin/core/firmware/image_reader.h"
#include "admin/core/base64.h"
#include "admin/core/tool_config.h"
#include "admin/core/scramble.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

const std::string kHex = ":020000021000EC\r\n:0400000001020304F2\r\n:00000001FF\r\n";
const std::string kFaulty = ":0400000001020304F2\r\n:020000040001F9\r\n:00000001FF\r\n";

class FirmwareCli : public ::testing::Test {
 protected:
  std::string Displayctl() const { return testing_support::BinDir() + "/displayctl"; }

  // displayctl copied into the test's directory, with `conf` as its DisplayAdmin.conf
  // (none when empty), so that the configuration beside it is the test's own.
  std::string DisplayctlWithConfig(const std::string& conf) {
    const std::string dir = dir_.File("bin");
    std::filesystem::create_directory(dir);
    std::filesystem::copy_file(Displayctl(), dir + "/displayctl", std::filesystem::copy_options::overwrite_existing);
    if (!conf.empty()) WriteFile(dir + "/DisplayAdmin.conf", conf);
    return dir + "/displayctl";
  }

  std::string SampleKey() const {
    std::string key, error;
    EXPECT_TRUE(admin::ToolConfig::Load(testing_support::BinDir() + "/DisplayAdmin.conf").FirmwareFileKey(key, error))
        << error;
    return key;
  }

  testing_support::TempDir dir_;
};

TEST_F(FirmwareCli, CheckPrintsTheSuccessTextWithTheFullPathAndWritesTheImage) {
  WriteFile(dir_.File("image.hex"), kHex);
  // A relative name is reported with its full path, as the file dialog would give it.
  const auto result = RunProgram(Displayctl(), {"firmware", "check", "image.hex", "--image", "out.bin"}, "", dir_.Path());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "Файл успешно загружен: " + dir_.File("image.hex") + "\n");
  const std::string image = ReadFile(dir_.File("out.bin"));
  ASSERT_EQ(image.size(), admin::firmware::kImageSize);
  EXPECT_EQ(image.substr(0x10000, 5), "\x01\x02\x03\x04\xFF");
  EXPECT_EQ(image.substr(0, 4), "\xFF\xFF\xFF\xFF");
}

TEST_F(FirmwareCli, CheckPrintsTheFaultAndWritesNoImage) {
  WriteFile(dir_.File("faulty.hex"), kFaulty);
  const auto result =
      RunProgram(Displayctl(), {"firmware", "check", dir_.File("faulty.hex"), "--image", dir_.File("out.bin")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "Ошибка структуры файла: :020000040001F9\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out.bin")));
}

TEST_F(FirmwareCli, CheckOfAFileThatCannotBeRead) {
  const auto result = RunProgram(Displayctl(), {"firmware", "check", dir_.File("missing.hex")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find(dir_.File("missing.hex")), std::string::npos) << result.err;
}

TEST_F(FirmwareCli, EncodeMakesAFileTheCheckAccepts) {
  WriteFile(dir_.File("image.hex"), kHex);
  auto result = RunProgram(Displayctl(), {"firmware", "encode", dir_.File("image.hex"), dir_.File("image.firmcd")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string encoded = ReadFile(dir_.File("image.firmcd"));
  // The maker's side: Base64 of the HEX text scrambled with the configured key.
  EXPECT_EQ(admin::XorScramble(admin::Base64Decode(encoded), SampleKey()), kHex);

  result = RunProgram(Displayctl(), {"firmware", "check", dir_.File("image.firmcd"), "--image", dir_.File("out.bin")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "Файл успешно загружен: " + dir_.File("image.firmcd") + "\n");
  EXPECT_EQ(ReadFile(dir_.File("out.bin")).substr(0x10000, 4), "\x01\x02\x03\x04");
}

TEST_F(FirmwareCli, EncodeRefusesAFaultyHexFile) {
  WriteFile(dir_.File("faulty.hex"), kFaulty);
  const auto result = RunProgram(Displayctl(), {"firmware", "encode", dir_.File("faulty.hex"), dir_.File("x.firmcd")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Ошибка структуры файла: :020000040001F9"), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("x.firmcd")));
}

TEST_F(FirmwareCli, TheKeyIsNeededOnlyForTheEncodedKind) {
  WriteFile(dir_.File("image.hex"), kHex);
  WriteFile(dir_.File("image.firmcd"), "AAAA");
  const struct {
    const char* what;
    std::string conf;
  } configs[] = {
      {"no configuration file", ""},
      {"no key", "[converters]\nAccessCode=123456\n"},
      {"short key", "[firmware]\nFileKey=00112233\n"},
  };
  for (const auto& c : configs) {
    const std::string program = DisplayctlWithConfig(c.conf);
    if (c.conf.empty()) std::filesystem::remove(dir_.File("bin/DisplayAdmin.conf"));
    auto result = RunProgram(program, {"firmware", "check", dir_.File("image.hex")});
    EXPECT_EQ(result.exitCode, 0) << c.what << ": " << result.err;

    result = RunProgram(program, {"firmware", "check", dir_.File("image.firmcd")});
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    EXPECT_NE(result.err.find("DisplayAdmin.conf"), std::string::npos) << c.what << ": " << result.err;

    result = RunProgram(program, {"firmware", "encode", dir_.File("image.hex"), dir_.File("new.firmcd")});
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_NE(result.err.find("[firmware] FileKey"), std::string::npos) << c.what << ": " << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir_.File("new.firmcd"))) << c.what;
  }
}

TEST_F(FirmwareCli, BadUsage) {
  for (const std::vector<std::string>& args : std::initializer_list<std::vector<std::string>>{
           {"firmware"},
           {"firmware", "bogus"},
           {"firmware", "check"},
           {"firmware", "check", "a.hex", "b.hex"},
           {"firmware", "check", "a.hex", "--image"},
           {"firmware", "check", "a.hex", "--bogus"},
           {"firmware", "encode", "a.hex"},
           {"firmware", "encode", "a.hex", "b", "c"},
       }) {
    const auto result = RunProgram(Displayctl(), args);
    EXPECT_EQ(result.exitCode, 2) << args.back();
    EXPECT_NE(result.err.find("usage"), std::string::npos) << args.back();
  }
}

}  // namespace
