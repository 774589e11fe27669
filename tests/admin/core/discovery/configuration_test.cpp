// The configuration of one converter from the window's fields: validation, write-back,
// the datagram, and the order in which failing steps stop it.
#include "admin/core/discovery/configuration.h"

#include <gtest/gtest.h>

#include <string>

#include "admin/core/discovery/datagrams.h"
#include "tests/discovery/hex_bytes.h"
#include "tests/support/temp_dir.h"

namespace admin::discovery {
namespace {

using discovery_testing::Hex;

class ConfigurationTest : public ::testing::Test {
 protected:
  ConfigurationTest() {
    testing_support::WriteFile(dir_.File("DisplayAdmin.conf"), "[converters]\r\nAccessCode=482913\r\n");
    config_ = ToolConfig::Load(dir_.File("DisplayAdmin.conf"));
    fields_.address = "192.168.0.69";
    fields_.mask = "255.255.255.0";
    fields_.baudRate = "9600";
  }

  ConfigurationOutcome Prepare() { return PrepareConfiguration(&mac_, fields_, config_); }

  testing_support::TempDir dir_;
  ToolConfig config_;
  std::string mac_ = "00 1A 2B 3C 4D 5E ";
  ConfigurationFields fields_;
};

TEST_F(ConfigurationTest, BuildsTheDatagramForTheChosenRow) {
  fields_.address = "192.168.000.069";
  fields_.mask = "255.255.255.000";
  fields_.baudRate = "115200";
  fields_.framing = Framing{2, 1, 2};  // 7E2
  const ConfigurationOutcome outcome = Prepare();
  ASSERT_EQ(outcome.result, ConfigurationResult::Ready) << outcome.error;
  const std::string expected = Hex(
      "00 1A 2B 3C 4D 5E  34 38 32 39 31 33  C9 00 A8 C0  2A 20  45 00 A8 C0  8C 4E  C9 00 A8 C0  03"
      "00 C2 01  1E  00 00 84  00 FF FF FF");
  EXPECT_EQ(BytesToHexText(outcome.datagram, 0), BytesToHexText(expected, 0));
  EXPECT_EQ(fields_.address, "192.168.0.69");
  EXPECT_EQ(fields_.mask, "255.255.255.0");
}

TEST_F(ConfigurationTest, WithNoRowChosenTheFieldsAreClearedAndNothingIsBuilt) {
  const ConfigurationOutcome outcome = PrepareConfiguration(nullptr, fields_, config_);
  EXPECT_EQ(outcome.result, ConfigurationResult::NoRowChosen);
  EXPECT_TRUE(outcome.datagram.empty());
  EXPECT_TRUE(outcome.error.empty());
  EXPECT_EQ(fields_.address, "");
  EXPECT_EQ(fields_.mask, "");
  EXPECT_EQ(fields_.baudRate, "9600");
}

TEST_F(ConfigurationTest, AddressesAcceptedAndRefused) {
  struct Case {
    std::string typed;
    std::string written;
    bool valid;
    std::string wire;  // bytes 18-21 when valid
  };
  const Case cases[] = {
      {"192.168.0.69", "192.168.0.69", true, "45 00 A8 C0"},
      {"10.255.3.7", "10.0.3.7", true, "07 03 00 0A"},
      {"192.168.0.69.5", "192.168.0.69", true, "45 00 A8 C0"},
      {"192..0.5", "192.0.0.5", true, "05 00 00 C0"},
      {"192.168.1.255", "192.168.1.0", false, ""},
      {"0.1.2.3", "0.1.2.3", false, ""},
      {"192.168.0", "192.168.0.0", false, ""},
      {"255.1.1.1", "0.1.1.1", false, ""},
      {"", "0.0.0.0", false, ""},
  };
  for (const Case& c : cases) {
    fields_.address = c.typed;
    fields_.mask = "255.255.255.256";
    const ConfigurationOutcome outcome = Prepare();
    EXPECT_EQ(fields_.address, c.written) << c.typed;
    if (c.valid) {
      ASSERT_EQ(outcome.result, ConfigurationResult::Ready) << c.typed << ": " << outcome.error;
      EXPECT_EQ(BytesToHexText(outcome.datagram.substr(18, 4), 0), BytesToHexText(Hex(c.wire), 0)) << c.typed;
      // The mask is normalised but never validated.
      EXPECT_EQ(fields_.mask, "255.255.255.0");
      EXPECT_EQ(BytesToHexText(outcome.datagram.substr(36, 4), 0), "00 FF FF FF ");
    } else {
      EXPECT_EQ(outcome.result, ConfigurationResult::InvalidAddress) << c.typed;
      EXPECT_TRUE(outcome.datagram.empty());
      EXPECT_EQ(fields_.mask, "255.255.255.256") << "the mask step must not have run";
    }
  }
  EXPECT_STREQ(kInvalidAddressMessage, "Ошибка в IP адресе.");
}

TEST_F(ConfigurationTest, ALowerCaseMacTextNamesTheSameConverter) {
  mac_ = "00 1a 2b 3c 4d 5e ";
  const ConfigurationOutcome outcome = Prepare();
  ASSERT_EQ(outcome.result, ConfigurationResult::Ready);
  EXPECT_EQ(BytesToHexText(outcome.datagram, 6), "00 1A 2B 3C 4D 5E ");
}

// A failing step ends the configuration; what earlier steps wrote back stays.
TEST_F(ConfigurationTest, FailuresStopWhereTheyHappen) {
  struct Case {
    const char* what;
    std::string address, mask, speed;
    std::string addressAfter, maskAfter;
    std::string errorPart;
  };
  const Case cases[] = {
      {"address overflow", "99999999999999999999.1.1.1", "255.0.0.000", "9600", "99999999999999999999.1.1.1",
       "255.0.0.000", "'99999999999999999999' is not a valid integer value"},
      {"speed not a number", "10.0.0.001", "255.0.0.000", "96OO", "10.0.0.1", "255.0.0.000",
       "'96OO' is not a valid integer value"},
      {"speed too large", "10.0.0.001", "255.0.0.000", "4294967296", "10.0.0.1", "255.0.0.000",
       "'4294967296' is not a valid integer value"},
      {"mask overflow", "10.0.0.001", "255.0.0.99999999999999999999", "9600", "10.0.0.1",
       "255.0.0.99999999999999999999", "is not a valid integer value"},
  };
  for (const Case& c : cases) {
    fields_.address = c.address;
    fields_.mask = c.mask;
    fields_.baudRate = c.speed;
    const ConfigurationOutcome outcome = Prepare();
    EXPECT_EQ(outcome.result, ConfigurationResult::Failed) << c.what;
    EXPECT_TRUE(outcome.datagram.empty()) << c.what;
    EXPECT_NE(outcome.error.find(c.errorPart), std::string::npos) << c.what << ": " << outcome.error;
    EXPECT_EQ(fields_.address, c.addressAfter) << c.what;
    EXPECT_EQ(fields_.mask, c.maskAfter) << c.what;
  }
}

TEST_F(ConfigurationTest, WithoutAnAccessCodeNothingIsBuilt) {
  for (const std::string content : {"[converters]\n", "[converters]\nAccessCode=12345\n"}) {
    testing_support::WriteFile(dir_.File("DisplayAdmin.conf"), content);
    config_ = ToolConfig::Load(dir_.File("DisplayAdmin.conf"));
    fields_.address = "10.0.0.001";
    const ConfigurationOutcome outcome = Prepare();
    EXPECT_EQ(outcome.result, ConfigurationResult::Failed) << content;
    EXPECT_TRUE(outcome.datagram.empty());
    EXPECT_NE(outcome.error.find("[converters] AccessCode"), std::string::npos) << outcome.error;
    EXPECT_EQ(fields_.address, "10.0.0.1");
  }
}

}  // namespace
}  // namespace admin::discovery
