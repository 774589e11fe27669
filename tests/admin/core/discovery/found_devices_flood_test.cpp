// Reports with made-up MAC addresses, as anyone on the segment can send them, do not make
// the found-device list grow without end; the converters already listed still update.
#include <gtest/gtest.h>

#include <string>

#include "admin/core/discovery/datagrams.h"
#include "admin/core/discovery/found_devices.h"

namespace admin::discovery {
namespace {

// A 35-byte report of the converter numbered `n`, at the address 10.0.0.`last`.
std::string Report(uint32_t n, uint8_t last) {
  std::string r(kReportSize, '\0');
  for (int i = 0; i < 4; ++i) r[2 + static_cast<size_t>(i)] = static_cast<char>(n >> (8 * (3 - i)));
  r[13] = static_cast<char>(last);
  r[16] = 10;
  return r;
}

TEST(FoundDevicesFlood, TheListStopsGrowingAndKnownRowsStillUpdate) {
  FoundDeviceList list;
  for (uint32_t n = 0; n < 100000; ++n) list.HandleReport(Report(n, 1));
  ASSERT_EQ(list.Rows().size(), FoundDeviceList::kMaxRows);
  EXPECT_EQ(list.Rows().front().macText, "00 00 00 00 00 00 ");
  EXPECT_EQ(list.Rows().back().macText, BytesToHexText(Report(FoundDeviceList::kMaxRows - 1, 1).substr(0, 6), 0));

  // A converter listed before reports its new address: its row follows.
  EXPECT_EQ(list.HandleReport(Report(7, 69)), 7u);
  EXPECT_EQ(list.Rows()[7].address, "10.0.0.69");
  // A new one is dropped while the list is full, and is taken again after clearing it.
  EXPECT_FALSE(list.HandleReport(Report(200000, 5)).has_value());
  list.Clear();
  EXPECT_EQ(list.HandleReport(Report(200000, 5)), 0u);
}

}  // namespace
}  // namespace admin::discovery
