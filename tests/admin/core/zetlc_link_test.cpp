// ZetlcLink over the real link library, on pseudo-terminals: byte strings in, the
// library's results out, one link per object.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "admin/core/firmware/zetlc_link.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/pseudo_terminal.h"
#include "zetlc/zetlc.h"

namespace {

using admin::firmware::ZetlcLink;
using testing_support::PseudoTerminal;

// Whether another link can have the device now (it is opened for exclusive use).
bool DeviceIsFree(const std::string& path) {
  ZetlcLink probe;
  return probe.OpenComPort(path) == ZETLC_OK;
}

TEST(ZetlcLink, WithoutALinkEveryCallAnswersAndNothingBreaks) {
  ZetlcLink link;
  link.ClosePort();
  link.ClosePort();
  int32_t written = -1;
  EXPECT_EQ(link.WriteString("abc", written), ZETLC_BAD_HANDLE);
  EXPECT_EQ(written, 0);
  std::string read = "old";
  int32_t got = -1;
  EXPECT_EQ(link.ReadString(read, 1000, got), ZETLC_BAD_HANDLE);
  EXPECT_EQ(read, "") << "exactly the bytes the library reported";
  EXPECT_EQ(got, 0);
  EXPECT_EQ(link.setBitRate(9600), ZETLC_BAD_HANDLE);
  EXPECT_EQ(link.setParity(0), ZETLC_BAD_HANDLE);
  EXPECT_EQ(link.ReadString(read, -1, got), ZETLC_BAD_ARGUMENT);
  EXPECT_EQ(read, "");
}

TEST(ZetlcLink, ByteStringsGoThroughUnchanged) {
  PseudoTerminal pty;
  ZetlcLink link;
  ASSERT_EQ(link.OpenComPort(pty.SlavePath()), ZETLC_OK);
  EXPECT_TRUE(link.HasLink());

  std::string read = "stale";
  int32_t got = -1;
  EXPECT_EQ(link.ReadString(read, 1000, got), ZETLC_OK);
  EXPECT_EQ(read, "") << "nothing arrived: empty, not the old content";
  EXPECT_EQ(got, 0);

  const std::string block("\xBB\x00\x40\x46\xFF\r\n\x00", 8);
  int32_t written = -1;
  EXPECT_EQ(link.WriteString(block, written), ZETLC_OK);
  EXPECT_EQ(written, 8);
  EXPECT_EQ(pty.Read(8), block);
  EXPECT_EQ(link.WriteString("", written), ZETLC_OK);
  EXPECT_EQ(written, 0);

  pty.Write(block);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(link.ReadString(read, 5, got), ZETLC_OK);
  EXPECT_EQ(read, block.substr(0, 5));
  EXPECT_EQ(got, 5);
  EXPECT_EQ(link.ReadString(read, 1000, got), ZETLC_OK);
  EXPECT_EQ(read, block.substr(5));
}

TEST(ZetlcLink, EveryOpeningReplacesTheLinkAndDestroyCloses) {
  PseudoTerminal first, second;
  {
    ZetlcLink link;
    ASSERT_EQ(link.OpenComPort(first.SlavePath()), ZETLC_OK);
    EXPECT_FALSE(DeviceIsFree(first.SlavePath()));
    // A failed opening still closes what was open and leaves a link object behind.
    EXPECT_EQ(link.OpenComPort("/nonexistent/tty"), ZETLC_OPEN_FAILED);
    EXPECT_TRUE(DeviceIsFree(first.SlavePath()));
    EXPECT_TRUE(link.HasLink());
    int32_t written = -1;
    EXPECT_EQ(link.WriteString("x", written), ZETLC_NOT_OPEN);

    ASSERT_EQ(link.OpenComPort(second.SlavePath()), ZETLC_OK);
    testing_support::LoopbackListener listener;
    ASSERT_EQ(link.OpenLanPort("127.0.0.1", listener.Port()), ZETLC_OK);
    EXPECT_TRUE(DeviceIsFree(second.SlavePath())) << "the TCP opening closed the serial link";
    ASSERT_EQ(link.OpenComPort(second.SlavePath()), ZETLC_OK);
  }
  EXPECT_TRUE(DeviceIsFree(second.SlavePath())) << "destroying the object closes its link";

  ZetlcLink link;
  ASSERT_EQ(link.OpenComPort(first.SlavePath()), ZETLC_OK);
  link.ClosePort();
  EXPECT_FALSE(link.HasLink());
  EXPECT_TRUE(DeviceIsFree(first.SlavePath()));
}

TEST(ZetlcLink, OpeningResultsAreTheLibrarys) {
  ZetlcLink link;
  EXPECT_EQ(link.OpenLanPort("127.0.0.1", testing_support::RefusedPort()), ZETLC_NOT_CONNECTED);
  EXPECT_EQ(link.OpenLanPort("127.0.0.1", 0), ZETLC_BAD_ARGUMENT);
  EXPECT_EQ(link.OpenLanPort("", 20108), ZETLC_UNKNOWN_HOST);
}

}  // namespace
