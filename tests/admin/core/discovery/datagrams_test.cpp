// The wire formats of the converter search: probes, reports, configuration datagrams.
#include "admin/core/discovery/datagrams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/discovery/hex_bytes.h"

namespace admin::discovery {
namespace {

using discovery_testing::Hex;
using namespace std::string_literals;

// MAC 00 1A 2B 3C 4D 5E; 192.168.0.69; 9600 bit/s, 8N1; 255.255.255.0. The bytes the tool
// does not interpret are filled with noise that must not leak into the values.
const std::string kReport = Hex(
    "00 1A 2B 3C 4D 5E"      // MAC
    "AA BB CC DD EE FF 11"   // not interpreted
    "45 00 A8 C0"            // address
    "31 32 33 34 35 36 37"   // not interpreted
    "80 25 00"               // speed
    "33"                     // line control
    "FF FF FF"               // not interpreted
    "00 FF FF FF");          // mask

TEST(DatagramsTest, ProbesAreTheFortyDigitTexts) {
  EXPECT_EQ(kFirstProbe.size(), 40u);
  EXPECT_EQ(kSecondProbe.size(), 40u);
  EXPECT_EQ(std::string(kFirstProbe), "0123456789"s + "0123456789" + "0123456789" + "0123456789");
  EXPECT_EQ(std::string(kSecondProbe), "1234567890"s + "1234567890" + "1234567890" + "1234567890");
}

TEST(DatagramsTest, BytesToHexText) {
  struct Case {
    std::string bytes;
    int count;
    std::string text;
  };
  const Case cases[] = {
      {"", 0, ""},
      {Hex("00 1A 2B 3C 4D 5E"), 0, "00 1A 2B 3C 4D 5E "},
      {Hex("00 1A 2B 3C 4D 5E"), 6, "00 1A 2B 3C 4D 5E "},
      {Hex("00 1A 2B 3C 4D 5E"), 2, "00 1A "},
      {Hex("FF 0F F0"), -3, "FF 0F F0 "},
      {Hex("ab cd"), 5, "AB CD "},  // asks for more than there is
      {"\x80\x7f"s, 0, "80 7F "},
  };
  for (const Case& c : cases) EXPECT_EQ(BytesToHexText(c.bytes, c.count), c.text) << c.text;
}

TEST(DatagramsTest, MacBytesFromText) {
  const MacAddress expected{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  for (const char* text : {"00 1A 2B 3C 4D 5E ", "00 1a 2b 3c 4d 5e ", "00:1A:2B:3C:4D:5E", "00-1a-2B-3c-4D-5e"}) {
    EXPECT_EQ(MacBytesFromText(text), expected) << text;
  }
  EXPECT_EQ(MacBytesFromText("FF FF FF FF FF FF "), (MacAddress{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  // A character that is no hexadecimal digit still counts, as (code - 0x37) & 0x0F.
  EXPECT_EQ(MacBytesFromText("GZ 00 00 00 00 00 "), (MacAddress{0x03, 0x00, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(MacBytesFromText("01 02"), (MacAddress{0x01, 0x02, 0x00, 0x00, 0x00, 0x00}));
  // The text of a report's MAC gives the report's bytes back.
  const std::string mac = Hex("F0 0D 12 AB 9C 01");
  MacAddress bytes{};
  std::copy(mac.begin(), mac.end(), bytes.begin());
  EXPECT_EQ(MacBytesFromText(BytesToHexText(mac, 0)), bytes);
}

TEST(DatagramsTest, ReadsTheValuesOfAReport) {
  DeviceReport report;
  ASSERT_TRUE(ReadDeviceReport(kReport, report));
  EXPECT_EQ(report.mac, (MacAddress{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
  EXPECT_EQ(DottedText(report.address), "192.168.0.69");
  EXPECT_EQ(DottedText(report.mask), "255.255.255.0");
  EXPECT_EQ(report.baudRate, 9600u);
  EXPECT_EQ(report.lineControl, 0x33);
}

TEST(DatagramsTest, ReadsTheFullTwentyFourBitSpeed) {
  std::string bytes = kReport;
  bytes.replace(24, 4, Hex("00 C2 01 0B"));
  DeviceReport report;
  ASSERT_TRUE(ReadDeviceReport(bytes, report));
  EXPECT_EQ(report.baudRate, 115200u);
  EXPECT_EQ(report.lineControl, 0x0B);
  bytes.replace(24, 3, Hex("FF FF FF"));
  ASSERT_TRUE(ReadDeviceReport(bytes, report));
  EXPECT_EQ(report.baudRate, 0xFFFFFFu);
}

TEST(DatagramsTest, OnlyReportsAreRead) {
  const std::string cases[] = {
      "",
      kReport.substr(0, 34),
      kReport + "\x00"s,
      std::string(kFirstProbe),
      std::string(kSecondProbe),
      std::string(kSecondProbe.substr(0, 35)),  // a probe cut to report length starts with "123456"
      "123456" + kReport.substr(6),
  };
  for (const std::string& bytes : cases) {
    DeviceReport report;
    EXPECT_FALSE(ReadDeviceReport(bytes, report)) << BytesToHexText(bytes, 0);
  }
  // Only all six digits make the mark.
  DeviceReport report;
  EXPECT_TRUE(ReadDeviceReport("123457" + kReport.substr(6), report));
  EXPECT_TRUE(ReadDeviceReport("12345" + kReport.substr(5), report));
}

TEST(DatagramsTest, BuildsTheConfigurationDatagramByteForByte) {
  ConfigurationValues values;
  values.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  values.accessCode = "482913";
  values.address = {192, 168, 0, 69};
  values.baudRate = 9600;
  values.lineControl = 0x33;
  values.mask = {255, 255, 255, 0};
  const std::string expected = Hex(
      "00 1A 2B 3C 4D 5E"   // target MAC
      "34 38 32 39 31 33"   // access code "482913"
      "C9 00 A8 C0"         // fixed
      "2A 20"               // fixed
      "45 00 A8 C0"         // new address
      "8C 4E"               // fixed
      "C9 00 A8 C0"         // fixed
      "03"                  // fixed
      "80 25 00"            // speed
      "33"                  // line control
      "00 00 84"            // fixed
      "00 FF FF FF");       // mask
  EXPECT_EQ(BytesToHexText(BuildConfigurationDatagram(values), 0), BytesToHexText(expected, 0));
}

TEST(DatagramsTest, ConfigurationSpeedIsItsLowTwentyFourBits) {
  struct Case {
    uint32_t speed;
    std::string bytes;
  };
  const Case cases[] = {
      {115200, Hex("00 C2 01")}, {4800, Hex("C0 12 00")}, {0x01234567, Hex("67 45 23")}, {0xFFFFFFFF, Hex("FF FF FF")}};
  for (const Case& c : cases) {
    ConfigurationValues values;
    values.accessCode = "000000";
    values.baudRate = c.speed;
    const std::string datagram = BuildConfigurationDatagram(values);
    ASSERT_EQ(datagram.size(), kConfigurationSize);
    EXPECT_EQ(BytesToHexText(datagram.substr(29, 3), 0), BytesToHexText(c.bytes, 0)) << c.speed;
  }
}

// Configuration bytes 18-39 line up with report bytes 13-34, so a converter that keeps
// them reports back what it was sent.
TEST(DatagramsTest, ConfigurationFieldsLineUpWithTheReport) {
  ConfigurationValues values;
  values.mac = {0x02, 0x00, 0x00, 0x00, 0x00, 0x07};
  values.accessCode = "000000";
  values.address = {10, 0, 3, 7};
  values.baudRate = 19200;
  values.lineControl = 0x1E;
  values.mask = {255, 255, 0, 0};
  const std::string datagram = BuildConfigurationDatagram(values);
  const std::string report = datagram.substr(0, 6) + std::string(7, '\0') + datagram.substr(18, 22);
  DeviceReport read;
  ASSERT_TRUE(ReadDeviceReport(report, read));
  EXPECT_EQ(read.mac, values.mac);
  EXPECT_EQ(read.address, values.address);
  EXPECT_EQ(read.baudRate, values.baudRate);
  EXPECT_EQ(read.lineControl, values.lineControl);
  EXPECT_EQ(read.mask, values.mask);
}

}  // namespace
}  // namespace admin::discovery
