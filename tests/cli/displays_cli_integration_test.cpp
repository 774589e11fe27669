// displayctl list and send, run as a technician runs them: displayctl and the driver
// copied into a directory of the test's own, with settings.ini beside them.
#include <stdlib.h>
#include <termios.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/device_holder.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unusual_files.h"

using testing_support::PseudoTerminal;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

std::string Centred(const std::string& row) {
  const size_t left = (20 - row.size()) / 2;
  return std::string(left, ' ') + row + std::string(20 - left - row.size(), ' ');
}

class DisplaysCli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(bin);
    for (const char* file : {"displayctl", "VorlanCDComServer.so"})
      std::filesystem::copy_file(testing_support::BinDir() + "/" + file, bin + "/" + file);
  }

  testing_support::ProgramResult Displayctl(const std::vector<std::string>& args) {
    return RunProgram(bin + "/displayctl", args);
  }

  TempDir dir;
  const std::string bin = dir.File("bin");
  const std::string settings = bin + "/settings.ini";
};

TEST_F(DisplaysCli, ListShowsTheDisplaysAsTheDriverReadsThem) {
  const std::string file =
      "[GLOBALP]\r\nActivSeen=0\r\n"
      "[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/ttyUSB0\r\nfComBaudRate=9600\r\nfLeaveConnect=1\r\n"
      "[VORLANCD1]\r\nfNum=22\r\nfIsComPort=0\r\nfHost=10.1.2.3\r\nfTCPPort=4001\r\n"
      "[VORLANCD2]\r\nfNum=-3\r\nfIsComPort=0\r\nfType=1\r\n"
      "[VORLANCD3]\r\nfComPortName=COM4\r\n"
      "[VORLANCD4]\r\nfNum=5\r\n";
  const std::string expected =
      "INDEX  NUMBER   MODEL  KEEP  CONNECTION\n"
      "0      1        0      yes   serial /dev/ttyUSB0 9600\n"
      "1      22       0      no    tcp 10.1.2.3:4001\n"
      "2      -3       1      no    tcp 127.0.0.1:20108\n";
  WriteFile(settings, file);
  WriteFile(dir.File("other.ini"), file);

  for (const auto& args : std::vector<std::vector<std::string>>{
           {"list"}, {"list", "--settings", dir.File("other.ini")}, {"list", "--settings=" + dir.File("other.ini")}}) {
    SCOPED_TRACE(args.back());
    auto r = Displayctl(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_NE(r.err.find("VORLANCD3 has no usable fNum"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("VORLANCD2 has model 1"), std::string::npos) << r.err;
  }
}

TEST_F(DisplaysCli, ListOfAFileThatIsNotThereFails) {
  auto r = Displayctl({"list", "--settings", dir.File("typo.ini")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(dir.File("typo.ini") + ": No such file"), std::string::npos) << r.err;

  r = Displayctl({"list"});
  EXPECT_EQ(r.exitCode, 1) << "no settings.ini beside displayctl either";
  EXPECT_NE(r.err.find(settings), std::string::npos) << r.err;
}

TEST_F(DisplaysCli, BadArgumentsGetTheUsageAndStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"nonsense"},
      {"list", "--settings"},
      {"list", "--settings="},
      {"list", "extra"},
      {"send"},
      {"send", "5"},
      {"send", "5", "a", "b"},
      {"send", "five", "text"},
      {"send", "5x", "text"},
      {"send", "", "text"},
      {"send", "2147483648", "text"},
      {"send", "--settings"},
      {"send", "--settings", "", "5", "text"},
      {"send", "--settings=", "5", "text"},
      {"help", "nonsense"},
      {"help", "send", "list"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += "[" + a + "]";
    auto r = Displayctl(args);
    EXPECT_EQ(r.exitCode, 2) << shown;
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << shown << r.err;
  }
}

TEST_F(DisplaysCli, SendConvertsTheTextAndReportsDone) {
  PseudoTerminal pty;
  WriteFile(settings, "[VORLANCD0]\nfNum=5\nfComPortName=" + pty.SlavePath() + "\n");
  // "Привет" and "мир" in windows-1251 and in KOI8-R.
  const std::string privet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2", mir1251 = "\xEC\xE8\xF0";
  const std::string privetKoi8 = "\xF0\xD2\xC9\xD7\xC5\xD4", mirKoi8 = "\xCD\xC9\xD2";
  struct Case {
    const char* codePage;  // nullptr: the default
    std::string text;
    std::string frame;
  } cases[] = {
      {nullptr, "Привет\\nмир", Centred(privet1251) + Centred(mir1251)},
      {nullptr, "Привет\nмир", Centred(privet1251) + Centred(mir1251)},
      {"KOI8-R", "Привет\\nмир", Centred(privetKoi8) + Centred(mirKoi8)},
      {nullptr, "a\\\\nb", Centred("a\\nb") + std::string(20, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.codePage) setenv("VORLANCD_CODEPAGE", c.codePage, 1);
    auto r = Displayctl({"send", "5", c.text});
    unsetenv("VORLANCD_CODEPAGE");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "0: done\n");
    EXPECT_EQ(pty.Drain(100), c.frame);
  }
}

// A text that is not sent says why, in the system's words, after the result code; the exit
// status tells a script which of the answers it was.
TEST_F(DisplaysCli, SendFailuresGiveTheReasonAndTheirOwnStatus) {
  const uint16_t refused = testing_support::RefusedPort();
  PseudoTerminal held;
  testing_support::DeviceHolder holder(held.SlavePath(), "till-holder");
  ASSERT_TRUE(holder.Holds());
  WriteFile(settings, "[VORLANCD0]\nfNum=7\nfIsComPort=0\nfTCPPort=" + std::to_string(refused) +
                          "\n[VORLANCD1]\nfNum=9\nfComPortName=" + dir.File("no-such-tty") +
                          "\n[VORLANCD2]\nfNum=3\nfComPortName=" + held.SlavePath() + "\n");
  const std::string notSent = "1: the port or connection could not be opened, or sending failed: ";
  struct Case {
    const char* number;
    int exitCode;
    std::string out;
  } cases[] = {
      {"7", 1, notSent + "Connection refused\n"},
      {"9", 1, notSent + "No such file or directory\n"},
      // Held by another program, as DisplayAdmin logs it.
      {"3", 1, notSent + "Device or resource busy: held by till-holder (" + std::to_string(holder.Pid()) + ")\n"},
      {"8", 8, "8: no display with this number in settings.ini\n"},
      {"-7", 8, "8: no display with this number in settings.ini\n"},
  };
  for (const auto& c : cases) {
    auto r = Displayctl({"send", c.number, "text"});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.number;
    EXPECT_EQ(r.out, c.out) << c.number;
  }
}

// fComPortName naming the user's own terminal: /dev/tty, or the terminal by its own name or
// a link. displayctl send in the till user's session refuses it with the reason, and the
// terminal gets neither the text nor another mode or speed.
TEST_F(DisplaysCli, SendNeverTakesTheUsersOwnTerminal) {
  PseudoTerminal terminal;
  // As a shell leaves it: line editing, echo, 38400 bit/s.
  termios cooked = terminal.LineSettings();
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  cfsetospeed(&cooked, B38400);
  cfsetispeed(&cooked, B38400);
  ASSERT_EQ(tcsetattr(terminal.MasterFd(), TCSANOW, &cooked), 0);
  std::filesystem::create_symlink(terminal.SlavePath(), dir.File("till-terminal"));
  for (const std::string& name : {std::string("/dev/tty"), terminal.SlavePath(), dir.File("till-terminal")}) {
    WriteFile(settings, "[VORLANCD0]\nfNum=5\nfComBaudRate=1200\nfComPortName=" + name + "\n");
    const pid_t pid = testing_support::StartProgramOnTerminal(bin + "/displayctl", {"send", "5", "Till secret"},
                                                              terminal.SlavePath(), true);
    const int status = testing_support::FinishProgram(pid);
    const std::string seen = terminal.Drain(200);
    EXPECT_EQ(status, 1) << name << ": " << seen;
    EXPECT_EQ(seen.find("Till secret"), std::string::npos) << name << ": " << seen;
    EXPECT_NE(seen.find("1: the port or connection could not be opened, or sending failed: the controlling terminal"),
              std::string::npos)
        << name << ": " << seen;
    const termios after = terminal.LineSettings();
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO)) << name;
    EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B38400)) << name;
  }
}

TEST_F(DisplaysCli, SendReadsTheSettingsFileItIsGiven) {
  PseudoTerminal pty;
  // Beside displayctl, number 5 is a display that is not there; the given file has the real one.
  WriteFile(settings, "[VORLANCD0]\nfNum=5\nfComPortName=" + dir.File("no-such-tty") + "\n");
  WriteFile(dir.File("other.ini"), "[VORLANCD0]\nfNum=5\nfComPortName=" + pty.SlavePath() + "\n");
  for (const auto& args : std::vector<std::vector<std::string>>{{"send", "--settings", dir.File("other.ini"), "5", "a"},
                                                                {"send", "5", "a", "--settings=" + dir.File("other.ini")}}) {
    auto r = Displayctl(args);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "0: done\n");
    EXPECT_EQ(pty.Drain(100), Centred("a") + std::string(20, ' '));
  }
  // Without --settings the file beside displayctl counts, and the driver module is not needed.
  std::filesystem::remove(bin + "/VorlanCDComServer.so");
  auto r = Displayctl({"send", "5", "a"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("No such file or directory"), std::string::npos) << r.out;
}

TEST_F(DisplaysCli, SendNamesASettingsFileItCannotRead) {
  testing_support::MakeFifo(settings);
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string reason;
  } cases[] = {
      {{"send", "1", "text"}, settings, "Not a regular file"},
      {{"send", "--settings", dir.File("typo.ini"), "1", "text"}, dir.File("typo.ini"), "No such file or directory"},
  };
  for (const auto& c : cases) {
    // timeout ends a program that waits for a writer of the FIFO.
    std::vector<std::string> args{"10", bin + "/displayctl"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunProgram("/usr/bin/timeout", args);
    EXPECT_EQ(r.exitCode, 1) << c.file;
    EXPECT_EQ(r.out, "") << "nothing was sent, so there is no result code";
    EXPECT_NE(r.err.find(c.file + ": " + c.reason), std::string::npos) << r.err;
  }
}

}  // namespace
