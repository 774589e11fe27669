// The driver module as its callers see it: loaded with dlopen, driven through its exports.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/driver_module.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

using testing_support::DriverModule;
using testing_support::PseudoTerminal;

namespace {
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  std::set<std::string> names;
  FILE* p = popen(("nm -D --defined-only " + path).c_str(), "r");
  char line[512];
  while (p && fgets(line, sizeof line, p)) {
    char addr[64], type[8], name[256];
    if (sscanf(line, "%63s %7s %255s", addr, type, name) == 3) names.insert(name);
  }
  if (p) pclose(p);
  return names;
}
}  // namespace

TEST(DriverModule, ExportsOnlyItsEntryPoints) {
  const std::set<std::string> allowed = {"vr1", "gw1", "aso1", "GetVersionScalesDLL", "HoldPortsBetweenCalls",
                                         "DllRegisterServer", "DllUnregisterServer", "DllGetClassObject",
                                         "DllCanUnloadNow"};
  auto names = DefinedDynamicSymbols(testing_support::BinDir() + "/VorlanCDComServer.so");
  ASSERT_FALSE(names.empty()) << "nm found nothing";
  EXPECT_EQ(names, allowed) << "exactly the entry points, none leaked, none missing";
}

TEST(DriverModule, NothingIsConfiguredUntilAsked) {
  DriverModule m;
  EXPECT_EQ(m.gw1(5, "text"), 8);
  EXPECT_EQ(m.gw1(0, "text"), 8);
}

TEST(DriverModule, VersionIsCopiedOnlyIntoABufferThatHoldsIt) {
  DriverModule m;
  EXPECT_EQ(m.GetVersionScalesDLL(nullptr, 100), 1);
  char buffer[101];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(m.GetVersionScalesDLL(buffer, 100), 0);
  EXPECT_STREQ(buffer, "1.0.1 (20.11.2017)");
  EXPECT_EQ(buffer[19], '#') << "nothing beyond the terminator";

  struct Case {
    int32_t size;
    int32_t result;
  } cases[] = {{19, 0}, {18, 1}, {1, 1}, {0, 1}, {-5, 1}};
  for (const auto& c : cases) {
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(m.GetVersionScalesDLL(buffer, c.size), c.result) << c.size;
    for (int i = std::max(c.size, 0); i < 101; ++i) {
      ASSERT_EQ(buffer[i], '#') << "wrote past size " << c.size;
    }
    if (c.result == 1 && c.size > 0) {
      EXPECT_EQ(buffer[0], '\0') << "a refused copy leaves an empty text";
    }
  }
}

TEST(DriverModule, AddsAndSendsThroughTheExports) {
  DriverModule m;
  PseudoTerminal pty;
  EXPECT_EQ(m.aso1(pty.SlavePath().c_str(), 9600, 0, 0, "-5", 0), 0);
  EXPECT_EQ(m.gw1(-5, "minus five"), 0) << "the number is matched as its decimal text";
  EXPECT_EQ(pty.Read(40), "     minus five     " + std::string(20, ' '));
  EXPECT_EQ(m.gw1(-5, nullptr), 1) << "no text";
  EXPECT_EQ(m.aso1(nullptr, 9600, 0, 0, "1", 0), 1);
  EXPECT_EQ(m.aso1(pty.SlavePath().c_str(), 9600, 1, 0, "2", 0), 5);
  EXPECT_EQ(m.gw1(2, "x"), 8) << "no display was created for another model";
}

TEST(DriverModule, UnloadingClosesEveryPortOfTheProcessTable) {
  PseudoTerminal pty;
  testing_support::LoopbackListener listener;
  DriverModule m;
  ASSERT_EQ(m.aso1(pty.SlavePath().c_str(), 4800, 0, 0, "1", 1), 0);
  ASSERT_EQ(m.aso1("127.0.0.1", listener.Port(), 0, 1, "2", 1), 0);
  int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  pollfd pfd{pty.MasterFd(), POLLIN, 0};
  poll(&pfd, 1, 0);
  ASSERT_FALSE(pfd.revents & POLLHUP) << "the kept device is open";

  m.Unload();
  poll(&pfd, 1, 1000);
  EXPECT_TRUE(pfd.revents & POLLHUP) << "the device was not closed at unload";
  EXPECT_EQ(testing_support::ReadSocket(peer, 1, 1000), "") << "the connection ends";
  char c;
  EXPECT_EQ(recv(peer, &c, 1, MSG_DONTWAIT), 0) << "an orderly close, not a hang";
  close(peer);
}
