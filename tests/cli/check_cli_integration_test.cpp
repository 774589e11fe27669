// displayctl check, run as a technician runs it, against real peers: display-sim and other
// pseudo-terminals, a terminal another process holds, a regular file, a device another user
// may not open, and loopback converters that accept, refuse or never answer.
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/serial.h"
#include "tests/support/display_sim_process.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/stalled_peers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_user.h"

using testing_support::BinDir;
using testing_support::ProgramResult;
using testing_support::PseudoTerminal;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A display section with the keys given; fNum first when it is not empty.
std::string Section(int index, const std::string& keys) { return "[VORLANCD" + std::to_string(index) + "]\n" + keys; }
std::string Serial(int number, const std::string& device, int speed = 9600, bool keep = false) {
  return "fNum=" + std::to_string(number) + "\nfComPortName=" + device + "\nfComBaudRate=" + std::to_string(speed) +
         "\nfLeaveConnect=" + (keep ? "1" : "0") + "\n";
}
std::string Tcp(int number, const std::string& host, long port) {
  return "fNum=" + std::to_string(number) + "\nfIsComPort=0\nfHost=" + host + "\nfTCPPort=" + std::to_string(port) + "\n";
}

// The JSON object of one section: from its "section" to the start of the next one.
std::string JsonOf(const std::string& json, const std::string& section) {
  const size_t begin = json.find("{\"section\":\"" + section + "\"");
  if (begin == std::string::npos) return {};
  const size_t end = json.find("\n{\"section\":", begin + 1);
  return json.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

class CheckCli : public ::testing::Test {
 protected:
  ProgramResult Check(const std::string& file, std::vector<std::string> more = {}) {
    WriteFile(settings, file);
    std::vector<std::string> args = {"check", "--settings", settings};
    args.insert(args.end(), more.begin(), more.end());
    return RunProgram(BinDir() + "/displayctl", args);
  }

  TempDir dir;
  const std::string settings = dir.File("settings.ini");
};

// How the driver reads the file decides which section receives the texts for a number;
// every case names each problem it must find, by the code scripts see.
TEST_F(CheckCli, SaysWhichSectionsTheDriverNeverUsesAndWhy) {
  PseudoTerminal a, b;
  const struct Case {
    const char* name;
    std::string file;
    int exitCode;
    std::vector<std::pair<std::string, std::string>> found;  // section, its problem's code or "ok"
  } cases[] = {
      {"good displays", Section(0, Serial(1, a.SlavePath())) + Section(1, Tcp(2, "127.0.0.1", 20108)), 0,
       {{"VORLANCD0", "ok"}, {"VORLANCD1", "ok"}}},
      {"duplicate number: the later section receives",
       Section(0, Serial(7, a.SlavePath())) + Section(1, Serial(8, b.SlavePath())) + Section(2, Tcp(7, "127.0.0.1", 20108)),
       1, {{"VORLANCD0", "\"code\":\"replaced\",\"blocksTexts\":true,\"section\":\"VORLANCD2\",\"receiver\":\"VORLANCD2\""},
           {"VORLANCD1", "ok"}, {"VORLANCD2", "ok"}}},
      // The later one removes the earlier, and is no display itself: nothing gets number 3.
      {"duplicate number with an unknown model", Section(0, Serial(3, a.SlavePath())) + Section(1, Serial(3, a.SlavePath()) + "fType=1\n"), 1,
       {{"VORLANCD0", "\"code\":\"replaced\",\"blocksTexts\":true,\"section\":\"VORLANCD1\",\"receiver\":null"},
        {"VORLANCD1", "\"code\":\"unknown-model\""}}},
      // The driver finds an entry by its connection name too: a host named 9 goes to number 9.
      {"a number that is another display's host", Section(0, Tcp(1, "9", 20108)) + Section(1, Serial(9, a.SlavePath())), 1,
       {{"VORLANCD0", "\"code\":\"replaced\""}, {"VORLANCD1", "ok"}}},
      {"gap", Section(0, Serial(1, a.SlavePath())) + Section(2, Serial(2, b.SlavePath())), 1,
       {{"VORLANCD0", "ok"}, {"VORLANCD2", "\"code\":\"after-gap\",\"blocksTexts\":true,\"section\":\"VORLANCD1\""}}},
      {"no fNum", Section(0, Serial(1, a.SlavePath())) + Section(1, "fComPortName=" + b.SlavePath() + "\n") +
                      Section(2, Serial(2, b.SlavePath())),
       1, {{"VORLANCD1", "\"code\":\"no-number\""}, {"VORLANCD2", "\"code\":\"after-end\",\"blocksTexts\":true,\"section\":\"VORLANCD1\""}}},
      {"fNum -12345 and a name with a leading zero", Section(0, "fNum=-12345\n") + Section(1, Serial(1, a.SlavePath())) + "[VORLANCD01]\nfNum=4\n", 1,
       {{"VORLANCD0", "\"code\":\"no-number\""}, {"VORLANCD1", "\"code\":\"after-end\""}, {"VORLANCD01", "\"code\":\"odd-name\""}}},
      {"speeds", Section(0, Serial(1, a.SlavePath(), 0)) + Section(1, Serial(2, b.SlavePath(), 4801)), 1,
       {{"VORLANCD0", "\"code\":\"no-speed\""}, {"VORLANCD1", "\"code\":\"unusual-speed\",\"blocksTexts\":false"}}},
      {"TCP ports out of range", Section(0, Tcp(1, "127.0.0.1", 0)) + Section(1, Tcp(2, "127.0.0.1", 65536)), 1,
       {{"VORLANCD0", "\"code\":\"port-out-of-range\""}, {"VORLANCD1", "\"code\":\"port-out-of-range\""}}},
      {"names of 253 and 254 characters", Section(0, Tcp(1, std::string(253, 'h'), 20108)) + Section(1, Tcp(2, std::string(254, 'h'), 20108)), 1,
       {{"VORLANCD0", "ok"}, {"VORLANCD1", "\"code\":\"name-too-long\""}}},
      // Reloads open serial displays in file order: the first keeper holds the device.
      {"a device kept open by another section", Section(0, Serial(1, a.SlavePath())) + Section(1, Serial(2, a.SlavePath(), 9600, true)) +
                                                    Section(2, Serial(3, a.SlavePath(), 9600, true)),
       1, {{"VORLANCD0", "\"code\":\"shared-device\",\"blocksTexts\":true,\"section\":\"VORLANCD1\""}, {"VORLANCD1", "ok"},
           {"VORLANCD2", "\"code\":\"shared-device\""}}},
      {"no display sections", "[GLOBALP]\nActivSeen=0\n", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult r = Check(c.file, {"--json"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    for (const auto& [section, code] : c.found) {
      const std::string json = JsonOf(r.out, section);
      ASSERT_FALSE(json.empty()) << section << " missing in " << r.out;
      if (code == "ok") EXPECT_TRUE(Has(json, "\"receivesTexts\":true,\"problems\":[]")) << json;
      else EXPECT_TRUE(Has(json, code)) << code << " not in " << json;
    }
  }
}

TEST_F(CheckCli, TheDriverReadsAtMostAHundredSections) {
  PseudoTerminal pty;
  std::string file;
  for (int i = 0; i <= 100; ++i) file += Section(i, Serial(i + 1, pty.SlavePath()));
  const ProgramResult r = Check(file, {"--json"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(JsonOf(r.out, "VORLANCD99"), "\"problems\":[]")) << r.out;
  EXPECT_TRUE(Has(JsonOf(r.out, "VORLANCD100"), "\"code\":\"beyond-limit\"")) << r.out;
}

// The table for people: one row per section, the reasons below it, aligned, and the sum.
TEST_F(CheckCli, TheTableNamesEachProblemBelowItsDisplay) {
  testing_support::DisplaySimProcess sim({"--pty", dir.File("display"), "--baud", "9600"}, dir.Path());
  ASSERT_TRUE(sim.Started());
  const ProgramResult r = Check(Section(0, Serial(5, sim.Address())) + Section(1, Serial(5, "/nonexistent/tty")) +
                                Section(2, Tcp(6, "127.0.0.1", 20108)));
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // The status column lines up under its heading.
  const std::string heading = r.out.substr(0, r.out.find('\n'));
  const size_t texts = heading.find("TEXTS");
  ASSERT_NE(texts, std::string::npos) << r.out;
  EXPECT_EQ(heading.substr(0, heading.find("CONNECTION")), "SECTION    NUMBER  ") << r.out;
  for (const std::string& row : {"VORLANCD0  5       serial " + sim.Address() + " 9600", std::string("VORLANCD1  5       serial /nonexistent/tty 9600"),
                                 std::string("VORLANCD2  6       tcp 127.0.0.1:20108")}) {
    const size_t at = r.out.find(row);
    ASSERT_NE(at, std::string::npos) << row << " not in " << r.out;
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_TRUE(line.substr(texts) == "no" || line.substr(texts) == "yes") << line;
  }
  EXPECT_TRUE(Has(r.out, "- VORLANCD1, later in the file, has the same number and replaces it; texts for 5 go to VORLANCD1")) << r.out;
  EXPECT_TRUE(Has(r.out, "- serial device /nonexistent/tty does not exist (No such file or directory)")) << r.out;
  EXPECT_TRUE(Has(r.out, "2 of 3 display sections cannot receive texts.")) << r.out;
  EXPECT_TRUE(Has(r.out, "Converters not tried: 1. Add --connect")) << r.out;
}

TEST_F(CheckCli, SaysWhySerialDevicesDoNotOpen) {
  testing_support::DisplaySimProcess sim({"--pty", dir.File("display"), "--baud", "9600"}, dir.Path());
  ASSERT_TRUE(sim.Started());
  WriteFile(dir.File("plain-file"), "not a device");
  const ProgramResult r = Check(Section(0, Serial(1, sim.Address())) + Section(1, Serial(2, dir.File("plain-file"))) +
                                    Section(2, Serial(3, dir.File("gone"))) + Section(3, Serial(4, "")),
                                {"--json"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_TRUE(Has(JsonOf(r.out, "VORLANCD0"), "\"receivesTexts\":true,\"problems\":[]")) << r.out;
  EXPECT_TRUE(Has(JsonOf(r.out, "VORLANCD1"), "\"code\":\"not-a-serial-device\"")) << r.out;
  EXPECT_TRUE(Has(JsonOf(r.out, "VORLANCD2"), "\"code\":\"device-missing\"")) << r.out;
  EXPECT_TRUE(Has(JsonOf(r.out, "VORLANCD3"), "no serial device is named (fComPortName is empty)")) << r.out;
  // The check let go of the display: the driver's own open still gets it.
  EXPECT_NE(platform::SerialDevice::Open(sim.Address()), nullptr);
}

// A till's program holds the display as the driver does: the check names that program.
TEST_F(CheckCli, NamesTheProgramThatHoldsABusyDevice) {
  PseudoTerminal pty;
  int ready[2], release[2];
  ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(release, O_CLOEXEC), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    close(release[1]);  // so that the test's close of it ends the wait below
    prctl(PR_SET_NAME, "till-holder");
    auto device = platform::SerialDevice::Open(pty.SlavePath());
    const char c = device ? '1' : '0';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    char wait;
    (void)!read(release[0], &wait, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, '1') << "the holder could not open the terminal";

  const ProgramResult r = Check(Section(0, Serial(1, pty.SlavePath())));
  const ProgramResult json = Check(Section(0, Serial(1, pty.SlavePath())), {"--json"});
  close(release[1]);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.out, pty.SlavePath() + " is busy: another program holds it; held by till-holder (" +
                             std::to_string(holder) + ")"))
      << r.out;
  EXPECT_TRUE(Has(json.out, "\"code\":\"device-busy\"")) << json.out;
  EXPECT_TRUE(Has(json.out, "\"holdersKnown\":true,\"holders\":[{\"pid\":" + std::to_string(holder) +
                                ",\"program\":\"till-holder\"}]"))
      << json.out;
}

// A user outside the device's group is told which group to join.
TEST_F(CheckCli, TellsAUserWithoutAccessWhichGroupToJoin) {
  testing_support::TestUser user;
  if (!user.Ok()) GTEST_SKIP() << user.Why();
  const group* dialout = getgrnam("dialout");
  if (dialout == nullptr) GTEST_SKIP() << "no group dialout on this system";
  PseudoTerminal pty;
  ASSERT_EQ(chown(pty.SlavePath().c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0660), 0);
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  WriteFile(settings, Section(0, Serial(1, pty.SlavePath())));
  ASSERT_EQ(chmod(settings.c_str(), 0644), 0);

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const int exitCode = user.RunAs([&] {
    const ProgramResult r = RunProgram(BinDir() + "/displayctl", {"check", "--settings", settings});
    (void)!write(out[1], r.out.data(), r.out.size());
    return r.exitCode;
  });
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  EXPECT_EQ(exitCode, 1) << text;
  EXPECT_TRUE(Has(text, "this user may not open " + pty.SlavePath() +
                            " (Permission denied): add the user to the group dialout (usermod -aG dialout USER"))
      << text;
}

// Converters that accept, refuse or never answer, tried together: two that never answer
// cost one connect bound, not two.
TEST_F(CheckCli, ConnectTriesTheConvertersTogether) {
  testing_support::LoopbackListener good;
  testing_support::UnansweredConnects silent1, silent2;
  ASSERT_TRUE(silent1.Full() && silent2.Full());
  const std::string file = Section(0, Tcp(1, "127.0.0.1", good.Port())) +
                           Section(1, Tcp(2, "127.0.0.1", testing_support::RefusedPort())) +
                           Section(2, Tcp(3, "127.0.0.1", silent1.Port())) + Section(3, Tcp(4, "127.0.0.1", silent2.Port()));

  const ProgramResult untried = Check(file, {"--json"});
  EXPECT_EQ(untried.exitCode, 0) << "without --connect nothing is tried: " << untried.out;
  EXPECT_TRUE(Has(JsonOf(untried.out, "VORLANCD1"), "\"connectTried\":false")) << untried.out;

  const auto start = std::chrono::steady_clock::now();
  const ProgramResult r = Check(file, {"--connect", "--json"});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(JsonOf(r.out, "VORLANCD0"), "\"connectTried\":true,\"keepConnection\":false,\"receivesTexts\":true")) << r.out;
  EXPECT_TRUE(Has(JsonOf(r.out, "VORLANCD1"), "\"code\":\"connect-refused\"")) << r.out;
  EXPECT_TRUE(Has(JsonOf(r.out, "VORLANCD2"), "\"code\":\"no-answer\"")) << r.out;
  EXPECT_TRUE(Has(JsonOf(r.out, "VORLANCD3"), "did not answer within 3 s")) << r.out;
  EXPECT_GE(took, std::chrono::milliseconds(2900));
  EXPECT_LT(took, std::chrono::milliseconds(5500)) << "the connects did not overlap";
  EXPECT_GE(good.Accept(1000), 0) << "the good converter saw no connection";
}

// A host without an address is neither refused nor silent: the resolver's reason, no wait,
// and nothing sent anywhere (an empty name never reaches a name server).
TEST_F(CheckCli, AHostWithoutAnAddressIsNoConnectionWithTheResolversReason) {
  const ProgramResult r = Check(Section(0, Tcp(1, "", 20108)), {"--connect", "--json"});
  EXPECT_EQ(r.exitCode, 1);
  const std::string json = JsonOf(r.out, "VORLANCD0");
  EXPECT_TRUE(Has(json, "\"connectTried\":true")) << json;
  EXPECT_TRUE(Has(json, "\"code\":\"connect-failed\"")) << json;
  EXPECT_TRUE(Has(json, "Misformatted domain name")) << json;
}

// A hundred sections on three converters that never answer: the connects take turns per
// converter and all end at the one deadline a reload has; the first to each timed out, the
// others were not reached, which does not stop their texts (they connect at the first one).
TEST_F(CheckCli, ConnectEndsAtOneDeadlineHoweverManyDisplaysWaitOnAConverter) {
  testing_support::UnansweredConnects converters[3];
  std::string file;
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(converters[i % 3].Full());
    file += Section(i, Tcp(i + 1, "127.0.0.1", converters[i % 3].Port()));
  }
  const auto start = std::chrono::steady_clock::now();
  const ProgramResult r = Check(file, {"--connect", "--json"});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_LT(took, std::chrono::milliseconds(4000));
  for (int i = 0; i < 100; ++i) {
    const std::string json = JsonOf(r.out, "VORLANCD" + std::to_string(i));
    if (i < 3) {
      EXPECT_TRUE(Has(json, "\"connectTried\":true") && Has(json, "\"code\":\"no-answer\"")) << json;
    } else {
      EXPECT_TRUE(Has(json, "\"connectTried\":false,\"keepConnection\":false,\"receivesTexts\":true")) << json;
      EXPECT_TRUE(Has(json, "\"code\":\"not-reached\",\"blocksTexts\":false")) << json;
    }
  }
  EXPECT_TRUE(Has(JsonOf(r.out, "VORLANCD99"),
                  "\"message\":\"127.0.0.1:" + std::to_string(converters[0].Port()) +
                      " not reached within the 3 s a reload gives all its connects together; the driver connects at "
                      "the first text\""))
      << r.out;
}

// A value the driver and DisplayAdmin read differently is named with both readings and what
// DisplayAdmin's next save writes; the texts still go out.
TEST_F(CheckCli, NamesAValueTheDriverAndDisplayAdminReadDifferently) {
  const std::string file = Section(0, "fNum=1\nfIsComPort=0x\nfComPortName=" + dir.File("gone") + "\nfHost=127.0.0.1\n");
  const ProgramResult r = Check(file);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "yes, but see below")) << r.out;
  EXPECT_TRUE(Has(r.out, "- fIsComPort=\"0x\": the driver reads 0 (TCP), DisplayAdmin reads 1 (serial) and writes 1 at "
                         "its next save"))
      << r.out;
  const ProgramResult json = Check(file, {"--json"});
  EXPECT_TRUE(Has(json.out, "{\"code\":\"readers-disagree\",\"blocksTexts\":false,\"key\":\"fIsComPort\",\"value\":\"0x\","
                            "\"driverReads\":0,\"toolReads\":1,\"toolWrites\":\"1\""))
      << json.out;
}

TEST_F(CheckCli, WrongUsageAndAMissingFile) {
  EXPECT_EQ(RunProgram(BinDir() + "/displayctl", {"check", "--bogus"}).exitCode, 2);
  EXPECT_EQ(RunProgram(BinDir() + "/displayctl", {"check", "--settings"}).exitCode, 2);
  const ProgramResult r = RunProgram(BinDir() + "/displayctl", {"check", "--settings", dir.File("typo.ini")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.err, dir.File("typo.ini") + ": No such file")) << r.err;
}

}  // namespace
