// converter-sim's side of the search protocol, and its agreement with the tool's side.
#include "sim/converter-sim/discovery_responder.h"

#include <gtest/gtest.h>

#include <string>

#include "admin/core/discovery/datagrams.h"
#include "admin/core/discovery/found_devices.h"
#include "tests/discovery/hex_bytes.h"

namespace converter_sim {
namespace {

using discovery_testing::Hex;
namespace tool = admin::discovery;

ConverterState Converter() {
  ConverterState state;
  state.mac = {0x00, 0x1A, 0x5A, 0x00, 0x00, 0x07};
  state.address = 0xC0A80045;  // 192.168.0.69
  state.mask = 0xFFFFFF00;
  state.tcpPort = 20108;
  state.configured = SerialLine{9600, 0x33};
  state.current = state.configured;
  return state;
}

std::string Configuration(const tool::MacAddress& mac, std::string_view code) {
  tool::ConfigurationValues values;
  values.mac = mac;
  values.accessCode = code;
  values.address = {10, 0, 3, 7};
  values.baudRate = 115200;
  values.lineControl = 0x1E;
  values.mask = {255, 255, 0, 0};
  return tool::BuildConfigurationDatagram(values);
}

const tool::MacAddress kMac = {0x00, 0x1A, 0x5A, 0x00, 0x00, 0x07};

TEST(ConverterResponderTest, AnswersEachProbeWithItsReport) {
  ConverterState state = Converter();
  DiscoveryResponder responder(state, "482913");
  const std::string expected = Hex(
      "00 1A 5A 00 00 07  00 00 00 00 00 00 00  45 00 A8 C0  8C 4E 00 00 00 00 00  80 25 00  33  00 00 00"
      "00 FF FF FF");
  for (std::string_view probe : {tool::kFirstProbe, tool::kSecondProbe}) {
    std::string answer;
    EXPECT_EQ(responder.Handle(probe, answer), DiscoveryResponder::Outcome::Reported);
    EXPECT_EQ(tool::BytesToHexText(answer, 0), tool::BytesToHexText(expected, 0));
  }
}

TEST(ConverterResponderTest, IgnoresWhatIsNeitherProbeNorItsConfiguration) {
  ConverterState state = Converter();
  DiscoveryResponder responder(state, "482913");
  const tool::MacAddress otherMac = {0x00, 0x1A, 0x5A, 0x00, 0x00, 0x08};
  const std::string ignored[] = {
      "",
      std::string(tool::kFirstProbe.substr(0, 39)),
      std::string(tool::kSecondProbe) + "0",
      responder.Report(),                    // another converter's report
      Configuration(otherMac, "482913"),     // for another converter
      Configuration(kMac, "482914"),         // wrong code
      Configuration(kMac, "48291"),          // short code: its sixth byte is 0
      Configuration(kMac, "482913").substr(0, 39),   // right content, wrong length
      Configuration(kMac, "482913") + '\0',
  };
  for (const std::string& datagram : ignored) {
    std::string answer = "untouched";
    EXPECT_EQ(responder.Handle(datagram, answer), DiscoveryResponder::Outcome::Ignored)
        << tool::BytesToHexText(datagram, 0);
    EXPECT_EQ(answer, "untouched");
  }
  const ConverterState before = Converter();
  EXPECT_EQ(state.address, before.address);
  EXPECT_EQ(state.mask, before.mask);
  EXPECT_EQ(state.configured, before.configured);
}

TEST(ConverterResponderTest, WithoutAnAccessCodeNothingIsTaken) {
  ConverterState state = Converter();
  DiscoveryResponder responder(state, "");
  std::string answer;
  EXPECT_EQ(responder.Handle(Configuration(kMac, "\0\0\0\0\0\0"), answer), DiscoveryResponder::Outcome::Ignored);
  EXPECT_EQ(state.address, Converter().address);
}

// What the tool sends, the converter takes, and the tool then reads back from its report.
TEST(ConverterResponderTest, TakesItsConfigurationAndReportsItBack) {
  ConverterState state = Converter();
  DiscoveryResponder responder(state, "482913");
  std::string answer;
  ASSERT_EQ(responder.Handle(Configuration(kMac, "482913"), answer), DiscoveryResponder::Outcome::Configured);
  EXPECT_EQ(state.address, 0x0A000307u);
  EXPECT_EQ(state.mask, 0xFFFF0000u);
  EXPECT_EQ(state.configured, (SerialLine{115200, 0x1E}));
  EXPECT_EQ(state.current, (SerialLine{9600, 0x33})) << "the serial side is the program's business";

  ASSERT_EQ(responder.Handle(tool::kFirstProbe, answer), DiscoveryResponder::Outcome::Reported);
  tool::FoundDeviceList list;
  ASSERT_EQ(list.HandleReport(answer), 0u);
  const tool::FoundDevice& row = list.Rows()[0];
  EXPECT_EQ(row.macText, "00 1A 5A 00 00 07 ");
  EXPECT_EQ(row.address, "10.0.3.7");
  EXPECT_EQ(row.mask, "255.255.0.0");
  EXPECT_EQ(row.BaudRate(), 115200u);
  EXPECT_EQ(row.LineControl(), 0x1E);
}

}  // namespace
}  // namespace converter_sim
