// The driver module as its callers see it: loaded with dlopen, driven through its exports.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <clocale>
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
using testing_support::TempDir;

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
  const std::set<std::string> allowed = {"vr1", "gw1", "aso1", "GetVersionScalesDLL", "GetFailureReasonScalesDLL",
                                         "HoldPortsBetweenCalls",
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

// The reason of gw1's last failure for a number, as the tool logs it.
TEST(DriverModule, TheReasonOfAFailedSendIsCopiedForTheNumberGw1Finds) {
  TempDir dir;
  PseudoTerminal pty;
  DriverModule m;
  char buffer[64];
  EXPECT_EQ(m.GetFailureReasonScalesDLL(3, buffer, sizeof buffer), 8) << "no display 3 yet";
  EXPECT_STREQ(buffer, "");

  ASSERT_EQ(m.aso1(dir.File("ttyGone").c_str(), 9600, 0, 0, "3", 0), 1);
  ASSERT_EQ(m.aso1(pty.SlavePath().c_str(), 9600, 0, 0, "4", 0), 0);
  ASSERT_EQ(m.gw1(3, "x"), 1);
  EXPECT_EQ(m.GetFailureReasonScalesDLL(3, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "No such file or directory");
  ASSERT_EQ(m.gw1(4, "x"), 0);
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(m.GetFailureReasonScalesDLL(4, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "") << "a text that went out leaves no reason";

  // A reason cut short would be another reason: a buffer it does not fit gets nothing.
  struct Case {
    char* buffer;
    int32_t size;
    int32_t result;
  } cases[] = {{nullptr, 64, 1}, {buffer, 0, 1}, {buffer, -1, 1}, {buffer, 25, 1}, {buffer, 26, 0}};
  for (const Case& c : cases) {
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(m.GetFailureReasonScalesDLL(3, c.buffer, c.size), c.result) << c.size;
    for (int i = std::max(c.size, 0); i < static_cast<int>(sizeof buffer); ++i) ASSERT_EQ(buffer[i], '#') << c.size;
    if (c.buffer != nullptr && c.size > 0) EXPECT_EQ(buffer[0], c.result == 0 ? 'N' : '\0') << c.size;
  }
}

// Under a Russian locale the system's words are Russian; they cross in the ANSI code page.
TEST(DriverModule, TheReasonCrossesInTheAnsiCodePage) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "ru_RU.UTF-8") == nullptr) GTEST_SKIP() << "the locale ru_RU.UTF-8 is not installed";
  TempDir dir;
  DriverModule m;
  ASSERT_EQ(m.aso1(dir.File("ttyGone").c_str(), 9600, 0, 0, "3", 0), 1);
  char buffer[64];
  EXPECT_EQ(m.GetFailureReasonScalesDLL(3, buffer, sizeof buffer), 0);
  std::setlocale(LC_ALL, before.c_str());
  // "Нет такого файла или каталога" in windows-1251.
  EXPECT_STREQ(buffer, "\xCD\xE5\xF2 \xF2\xE0\xEA\xEE\xE3\xEE \xF4\xE0\xE9\xEB\xE0 \xE8\xEB\xE8 "
                       "\xEA\xE0\xF2\xE0\xEB\xEE\xE3\xE0");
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
