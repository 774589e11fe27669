// Merging device reports into the found-device list.
#include "admin/core/discovery/found_devices.h"

#include <gtest/gtest.h>

#include <string>

#include "admin/core/discovery/datagrams.h"
#include "tests/discovery/hex_bytes.h"

namespace admin::discovery {
namespace {

using discovery_testing::Hex;

std::string Report(const std::string& mac, const std::string& address, const std::string& speedAndLine,
                   const std::string& mask) {
  return Hex(mac) + std::string(7, '\x5A') + Hex(address) + std::string(7, '\x5A') + Hex(speedAndLine) +
         std::string(3, '\x5A') + Hex(mask);
}

const std::string kFirst = Report("00 1A 2B 3C 4D 5E", "45 00 A8 C0", "80 25 00 33", "00 FF FF FF");
const std::string kSecond = Report("00 1A 2B 3C 4D 5F", "07 05 A8 C0", "00 4B 00 0B", "00 00 FF FF");
const std::string kFirstMoved = Report("00 1A 2B 3C 4D 5E", "46 00 0A 0A", "00 C2 01 1E", "00 00 00 FF");

TEST(FoundDevicesTest, ARowHoldsTheReportedValues) {
  FoundDeviceList list;
  EXPECT_EQ(list.HandleReport(kFirst), 0u);
  ASSERT_EQ(list.Rows().size(), 1u);
  const FoundDevice& row = list.Rows()[0];
  EXPECT_EQ(row.macText, "00 1A 2B 3C 4D 5E ");
  EXPECT_EQ(row.address, "192.168.0.69");
  EXPECT_EQ(row.mask, "255.255.255.0");
  EXPECT_EQ(row.serialSettings, 9600u << 8 | 0x33);
  EXPECT_EQ(row.BaudRate(), 9600u);
  EXPECT_EQ(row.LineControl(), 0x33);
}

TEST(FoundDevicesTest, LaterReportsRefreshTheirRowInPlace) {
  FoundDeviceList list;
  EXPECT_EQ(list.HandleReport(kFirst), 0u);
  EXPECT_EQ(list.HandleReport(kSecond), 1u);
  EXPECT_EQ(list.HandleReport(kFirstMoved), 0u);
  EXPECT_EQ(list.HandleReport(kSecond), 1u);
  ASSERT_EQ(list.Rows().size(), 2u);
  const FoundDevice& first = list.Rows()[0];
  EXPECT_EQ(first.macText, "00 1A 2B 3C 4D 5E ");
  EXPECT_EQ(first.address, "10.10.0.70");
  EXPECT_EQ(first.mask, "255.0.0.0");
  EXPECT_EQ(first.BaudRate(), 115200u);
  EXPECT_EQ(first.LineControl(), 0x1E);
  const FoundDevice& second = list.Rows()[1];
  EXPECT_EQ(second.macText, "00 1A 2B 3C 4D 5F ");
  EXPECT_EQ(second.address, "192.168.5.7");
  EXPECT_EQ(second.mask, "255.255.0.0");
  EXPECT_EQ(second.BaudRate(), 19200u);
  EXPECT_EQ(second.LineControl(), 0x0B);

  EXPECT_EQ(list.Find("00 1A 2B 3C 4D 5F "), &list.Rows()[1]);
  EXPECT_EQ(list.Find("00 1a 2b 3c 4d 5f "), nullptr);  // texts compare exactly
  EXPECT_EQ(list.Find("00 1A 2B 3C 4D 5F"), nullptr);
}

TEST(FoundDevicesTest, EverythingButAReportIsDropped) {
  const std::string dropped[] = {
      std::string(kFirstProbe),
      std::string(kSecondProbe),
      Hex("00 1A 2B 3C 4D 60") + std::string(34, '\0'),  // a configuration datagram's length
      kSecond.substr(0, 34),
      kSecond + '\0',
      "",
      "123456" + kSecond.substr(6),
  };
  FoundDeviceList list;
  list.HandleReport(kFirst);
  for (const std::string& datagram : dropped) {
    EXPECT_EQ(list.HandleReport(datagram), std::nullopt) << BytesToHexText(datagram, 0);
  }
  ASSERT_EQ(list.Rows().size(), 1u);
  EXPECT_EQ(list.Rows()[0].address, "192.168.0.69");
}

TEST(FoundDevicesTest, ClearEmptiesTheListAndOrderStartsAfresh) {
  FoundDeviceList list;
  list.HandleReport(kFirst);
  list.HandleReport(kSecond);
  list.Clear();
  EXPECT_TRUE(list.Rows().empty());
  EXPECT_EQ(list.HandleReport(kSecond), 0u);
  EXPECT_EQ(list.HandleReport(kFirst), 1u);
}

}  // namespace
}  // namespace admin::discovery
