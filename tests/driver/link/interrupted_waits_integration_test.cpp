// A host with an interval timer: signals every 250 ms for 10 s while the driver waits for a
// converter. Each wait keeps its bound (3 s for a connect, 1 s for room to send); a wait
// that started again after every signal would last until the signals stop.
#include <chrono>

#include <gtest/gtest.h>

#include "driver/core/display_table.h"
#include "driver/core/result_codes.h"
#include "tests/support/own_sockets.h"
#include "tests/support/signal_storm.h"
#include "tests/support/stalled_peers.h"

using driver::core::CDisplayTable;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using settings_ini::LinkKind;

namespace {
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
}  // namespace

TEST(InterruptedDriverWaits, AConnectToASilentConverterEndsAfterThreeSeconds) {
  testing_support::UnansweredConnects converter;
  ASSERT_TRUE(converter.Full());
  CDisplayTable table;
  testing_support::SignalStorm storm(250, 40);
  const auto t0 = Clock::now();
  EXPECT_EQ(table.Add("127.0.0.1", converter.Port(), 0, settings_ini::LinkKind::Tcp, "5", false), driver::core::kPortFailed);
  const auto took = Clock::now() - t0;
  EXPECT_GT(storm.Ticks(), 5);
  EXPECT_GE(took, 2900ms);
  EXPECT_LT(took, 4500ms) << Seconds(took) << " s";
}

TEST(InterruptedDriverWaits, ATextToAConverterThatStoppedReadingEndsAfterOneSecond) {
  testing_support::NonReadingConverter converter;
  CDisplayTable table;
  ASSERT_EQ(table.Add("127.0.0.1", converter.Port(), 0, settings_ini::LinkKind::Tcp, "5", true), driver::core::kDone);
  ASSERT_TRUE(converter.Accept());
  // Every kept text waits a moment for a reset: small buffers fill in a few hundred texts.
  ASSERT_TRUE(testing_support::ShrinkSendBufferOfSocketConnectedTo(converter.Port()));
  testing_support::SignalStorm storm(250, 40);
  // Fill the converter's buffers; the text that finds no room waits its second and no more.
  int32_t r = driver::core::kDone;
  Clock::duration took{};
  for (const auto start = Clock::now(); r == driver::core::kDone && Clock::now() - start < 8s;) {
    const auto t0 = Clock::now();
    r = table.Send("5", "0123456789012345678901234567890123456789");
    took = Clock::now() - t0;
  }
  ASSERT_EQ(r, driver::core::kPortFailed) << "the converter's buffers never filled";
  EXPECT_GT(storm.Ticks(), 2);
  EXPECT_GE(took, 900ms);
  EXPECT_LT(took, 2000ms) << Seconds(took) << " s";
}
