// A display that keeps its TCP connection, against converters that end it: closed (the
// converter drops idle clients), reset, or forgotten without a word (the converter
// restarted). No text is lost, and a text answered 0 went out on an open connection.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/display_table.h"
#include "driver/core/result_codes.h"
#include "tests/support/driver_module.h"
#include "tests/support/ending_converter.h"
#include "tests/support/own_sockets.h"
#include "tests/support/temp_dir.h"

using testing_support::ConnectionEnd;
using testing_support::DriverModule;
using testing_support::EndingConverter;
using testing_support::OneLineFrame;
using settings_ini::LinkKind;

namespace {

class KeptTcpLink : public ::testing::TestWithParam<ConnectionEnd> {
 protected:
  void SetUp() override {
    if (GetParam() == ConnectionEnd::Forget && !testing_support::CanForgetConnections())
      GTEST_SKIP() << "forgetting a connection needs CAP_NET_ADMIN";
  }
};

// The keepalive settings of a socket: on, idle, interval, probes.
std::vector<int> KeepAliveOf(int fd) {
  int values[4] = {-1, -1, -1, -1};
  socklen_t size = sizeof values[0];
  getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &values[0], &size);
  getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &values[1], &size);
  getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &values[2], &size);
  getsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &values[3], &size);
  return std::vector<int>(values, values + 4);
}

}  // namespace

TEST_P(KeptTcpLink, NoTextIsLostThroughGw1) {
  EndingConverter converter;
  DriverModule module;
  ASSERT_EQ(module.aso1("127.0.0.1", converter.Port(), 0, 1, "5", 1), 0);
  testing_support::ExpectNoTextLost(converter, GetParam(), [&](const char* text) { return module.gw1(5, text); });
}

// A reload connects its displays together and hands each its connection: the same holds.
TEST_P(KeptTcpLink, NoTextIsLostAfterAReload) {
  EndingConverter converter;
  DriverModule module;
  testing_support::WriteFile(module.Directory() + "/settings.ini",
                             "[VORLANCD0]\r\nfNum=5\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" +
                                 std::to_string(converter.Port()) + "\r\nfLeaveConnect=1\r\n");
  ASSERT_EQ(reinterpret_cast<DriverModule::Vr1>(module.Symbol("vr1"))(), 0);
  testing_support::ExpectNoTextLost(converter, GetParam(), [&](const char* text) { return module.gw1(5, text); });
}

INSTANTIATE_TEST_SUITE_P(Ends, KeptTcpLink,
                         ::testing::Values(ConnectionEnd::Close, ConnectionEnd::Reset, ConnectionEnd::Forget),
                         testing_support::ConnectionEndName);

// Bytes that come back from the converter are read and dropped; only an end of file or an
// error means the connection is over, even behind such bytes.
TEST(KeptTcpLinkBytes, BytesFromTheConverterKeepTheConnectionAndAnEndBehindThemIsSeen) {
  EndingConverter converter;
  DriverModule module;
  ASSERT_EQ(module.aso1("127.0.0.1", converter.Port(), 0, 1, "5", 1), 0);
  ASSERT_TRUE(converter.Accept());
  const struct {
    std::string bytes;
    const char* text;
  } cases[] = {{"\x06", "one"}, {std::string(20000, 'e'), "two"}, {"\r\n", "three"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(converter.Send(c.bytes));
    ASSERT_EQ(module.gw1(5, c.text), 0) << c.text;
    EXPECT_EQ(converter.ReadText(), OneLineFrame(c.text)) << c.text;
  }
  EXPECT_FALSE(converter.Accept(100)) << "bytes from the converter are no end of the connection";

  ASSERT_TRUE(converter.Send("bytes before the end"));
  ASSERT_TRUE(converter.End(ConnectionEnd::Close));
  ASSERT_EQ(module.gw1(5, "four"), 0);
  ASSERT_TRUE(converter.Accept()) << "the end behind the bytes was not seen";
  EXPECT_EQ(converter.ReadText(), OneLineFrame("four"));
}

// A converter that restarted and does not listen yet: the reset that answers the text is
// seen, the text goes once more, that connect is refused, and the text is answered 1.
TEST(KeptTcpLinkGone, AConverterThatRestartedAndIsNotBackAnswersOne) {
  if (!testing_support::CanForgetConnections()) GTEST_SKIP() << "forgetting a connection needs CAP_NET_ADMIN";
  EndingConverter converter;
  driver::core::CDisplayTable table;
  ASSERT_EQ(table.Add("127.0.0.1", converter.Port(), 0, settings_ini::LinkKind::Tcp, "5", true), driver::core::kDone);
  ASSERT_TRUE(converter.Accept());
  ASSERT_TRUE(converter.End(ConnectionEnd::Forget));
  converter.StopListening();
  EXPECT_EQ(table.Send("5", "lost"), driver::core::kPortFailed) << "a text that never arrived was answered as sent";
  EXPECT_EQ(table.LastFailure("5"), "Connection refused") << "the reason of the second try";
}

// A kept connection probes the converter after 5 s of quiet, once a second, twice; made by
// aso1 or by a reload.
TEST(KeptTcpLinkKeepAlive, KeptConnectionsProbeAQuietConverter) {
  EndingConverter converter;
  DriverModule module;
  ASSERT_EQ(module.aso1("127.0.0.1", converter.Port(), 0, 1, "5", 1), 0);
  ASSERT_TRUE(converter.Accept());
  const std::vector<int> probed = {1, 5, 1, 2};
  EXPECT_EQ(KeepAliveOf(testing_support::OwnSocketConnectedTo(converter.Port())), probed) << "aso1";

  testing_support::WriteFile(module.Directory() + "/settings.ini",
                             "[VORLANCD0]\r\nfNum=5\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" +
                                 std::to_string(converter.Port()) + "\r\nfLeaveConnect=1\r\n");
  ASSERT_EQ(reinterpret_cast<DriverModule::Vr1>(module.Symbol("vr1"))(), 0);
  ASSERT_TRUE(converter.Accept());
  EXPECT_EQ(KeepAliveOf(testing_support::OwnSocketConnectedTo(converter.Port())), probed) << "vr1";
}
