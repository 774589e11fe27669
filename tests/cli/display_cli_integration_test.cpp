// displayctl display list, add, set and remove: the displays of a settings file shown and
// changed by DisplayAdmin's rules (a new display's defaults and number, the most an add
// makes, the save that keeps the rest of the file, its owner and mode), the display chosen
// by number or section, the settings password, and the warnings for a running DisplayAdmin.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/notify.h"
#include "platform/serial_ports.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/scoped_runtime_dir.h"
#include "tests/support/temp_dir.h"

using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

constexpr char kOneDisplay[] =
    "; the till at the door\r\n[GLOBALP]\r\nSONTOP=1\r\n[VORLANCD0]\r\nfNum=3\r\nfComPortName=COM2\r\n";

// The nine keys of a display as DisplayAdmin's save writes them, after those already there.
std::string Section(int index, int num, const std::string& keys) {
  return "[VORLANCD" + std::to_string(index) + "]\r\nfNum=" + std::to_string(num) + "\r\n" + keys;
}

class DisplayCli : public ::testing::Test {
 protected:
  ProgramResult Displayctl(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin() + 2, {"--settings", settings_});
    return testing_support::RunProgram(testing_support::BinDir() + "/displayctl", args, input);
  }
  std::string Settings() const { return ReadFile(settings_); }

  testing_support::ScopedRuntimeDir runtime_;  // no DisplayAdmin of the developer's own is seen
  testing_support::TempDir dir_;
  const std::string settings_ = dir_.File("settings.ini");
};

TEST_F(DisplayCli, AddSetAndRemoveSaveAsDisplayAdminSaves) {
  WriteFile(settings_, kOneDisplay);
  ASSERT_EQ(chmod(settings_.c_str(), 0640), 0);
  const std::string port = platform::FirstSerialPort().value_or("COM1");

  // A new display: the next number, 9600 bit/s, the connection kept, the system's first port.
  ProgramResult r = Displayctl({"display", "add"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "INDEX  NUMBER   MODEL  KEEP  CONNECTION\n1      4        0      yes   serial " + port + " 9600\n");
  const std::string first = "fType=0\r\nfIsComPort=1\r\nfComBaudRate=4800\r\nfTCPPort=20108\r\nfLeaveConnect=0\r\n"
                            "fHost=\r\nfTypeWork=1\r\n";
  const std::string added = "fType=0\r\nfIsComPort=1\r\nfComBaudRate=9600\r\nfTCPPort=20108\r\nfLeaveConnect=1\r\n"
                            "fComPortName=" + port + "\r\nfHost=192.168.0.200\r\nfTypeWork=1\r\n";
  EXPECT_EQ(Settings(), "; the till at the door\r\n[GLOBALP]\r\nSONTOP=1\r\nActivSeen=0\r\n" +
                            Section(0, 3, "fComPortName=COM2\r\n" + first) + "\r\n" + Section(1, 4, added));
  struct stat st {};
  ASSERT_EQ(stat(settings_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the mode of the file it replaced";
  EXPECT_NE(r.err.find("1C:Enterprise reads the change when it creates the component again"), std::string::npos)
      << r.err;

  // Given values go in as typed into the window's fields; a host makes it a converter's display.
  r = Displayctl({"display", "add", "--host", "10.0.0.5", "--tcp-port", "4001", "--no-keep", "--number", "20"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "INDEX  NUMBER   MODEL  KEEP  CONNECTION\n2      20       0      no    tcp 10.0.0.5:4001\n");
  r = Displayctl({"display", "set", "3", "--port", "/dev/ttyUSB0", "--speed", "19200", "--keep"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "INDEX  NUMBER   MODEL  KEEP  CONNECTION\n0      3        0      yes   serial /dev/ttyUSB0 19200\n");
  r = Displayctl({"display", "set", "20", "--host", "10.0.0.6"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = Displayctl({"display", "list"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "INDEX  NUMBER   MODEL  KEEP  CONNECTION\n"
            "0      3        0      yes   serial /dev/ttyUSB0 19200\n"
            "1      4        0      yes   serial " + port + " 9600\n"
            "2      20       0      no    tcp 10.0.0.6:4001\n");

  // Removing moves the later displays up one section and erases the last.
  r = Displayctl({"display", "remove", "3"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "removed display 3 of VORLANCD0; the displays after it moved up one section\n");
  const std::string file = Settings();
  EXPECT_EQ(file.rfind("; the till at the door\r\n[GLOBALP]\r\nSONTOP=1\r\nActivSeen=0\r\n[VORLANCD0]\r\nfNum=4\r\n", 0), 0u)
      << file;
  EXPECT_NE(file.find("[VORLANCD1]\r\nfNum=20\r\n"), std::string::npos) << file;
  EXPECT_EQ(file.find("VORLANCD2"), std::string::npos) << file;
}

TEST_F(DisplayCli, ListShowsTheDisplaysAsDisplayAdminReadsThem) {
  // DisplayAdmin's readers: a missing number is 0, any flag not 0 is on, a missing host empty,
  // and the list ends at the first missing section.
  WriteFile(settings_,
            "[VORLANCD0]\r\nfComPortName=\x1b]0;x\a\r\nfIsComPort=2\r\n"
            "[VORLANCD1]\r\nfNum=7\r\nfIsComPort=0\r\nfLeaveConnect=256\r\nfComBaudRate=x\r\n"
            "[VORLANCD2]\r\nfNum=8\r\n"
            "[VORLANCD4]\r\nfNum=9\r\n");
  const ProgramResult r = testing_support::RunProgram(testing_support::BinDir() + "/displayctl",
                                                      {"display", "list", "--settings", settings_});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "INDEX  NUMBER   MODEL  KEEP  CONNECTION\n"
            "0      0        0      no    serial \\x1b]0;x\\x07 4800\n"
            "1      7        0      yes   tcp :20108\n"
            "2      8        0      no    serial (none) 4800\n");
  EXPECT_NE(r.err.find("VORLANCD4 lies after the missing VORLANCD3: DisplayAdmin does not show it, and its next save "
                       "erases it"),
            std::string::npos)
      << r.err;

  // A change saves as the window does: the section after the gap goes, and that is said.
  const ProgramResult set = Displayctl({"display", "set", "8", "--keep"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_NE(set.err.find("VORLANCD4 lay after a missing section and is erased"), std::string::npos) << set.err;
  EXPECT_EQ(Settings().find("VORLANCD4"), std::string::npos);

  const ProgramResult missing = testing_support::RunProgram(testing_support::BinDir() + "/displayctl",
                                                            {"display", "list", "--settings", dir_.File("typo.ini")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find(dir_.File("typo.ini") + ": No such file"), std::string::npos) << missing.err;
}

TEST_F(DisplayCli, ADisplayIsChosenByItsNumberOrBySection) {
  const std::string file = Section(0, 3, "fComPortName=COM2\r\n") + Section(1, 5, "") + Section(2, 3, "");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;  // on standard error
  } refused[] = {
      {{"display", "set", "3", "--speed", "1200"}, 1,
       "the number 3 is in more than one section (VORLANCD0, VORLANCD2): choose one with --section N"},
      {{"display", "remove", "3"}, 1, "VORLANCD0, VORLANCD2"},
      {{"display", "set", "5", "--section", "2", "--keep"}, 1, "VORLANCD2 holds display 3, not 5"},
      {{"display", "set", "--section", "3", "--keep"}, 8, "DisplayAdmin shows no display in VORLANCD3"},
      {{"display", "remove", "9"}, 8, "no display has the number 9"},
      {{"display", "set", "5", "--tcp-port", "4001"}, 1,
       "display 5 is on a serial port: --tcp-port is for a display behind a converter (with --host it becomes one)"},
  };
  for (const auto& c : refused) {
    WriteFile(settings_, file);
    const ProgramResult r = Displayctl(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[2] << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(Settings(), file) << "nothing changed";
  }

  WriteFile(settings_, file);
  ProgramResult r = Displayctl({"display", "set", "--section", "2", "--speed", "1200"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "2      3        0      no    serial (none) 1200\n");
  r = Displayctl({"display", "remove", "3", "--section", "0"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = Displayctl({"display", "list"});
  EXPECT_EQ(r.out,
            "INDEX  NUMBER   MODEL  KEEP  CONNECTION\n"
            "0      5        0      no    serial (none) 4800\n"
            "1      3        0      no    serial (none) 1200\n");
}

TEST_F(DisplayCli, AWrongCommandLineChangesNothing) {
  WriteFile(settings_, kOneDisplay);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"display", "add", "--port", "/dev/ttyUSB0", "--host", "10.0.0.5"}, "--port and --host exclude each other"},
      {{"display", "add", "--speed", "9600", "--tcp-port", "4001"}, "--speed and --tcp-port exclude each other"},
      {{"display", "add", "--keep", "--no-keep"}, "--keep and --no-keep exclude each other"},
      {{"display", "add", "--number", "123456"}, "--number: \"123456\" is not a whole number from 0 to 99999"},
      {{"display", "add", "--tcp-port", "65536"}, "--tcp-port: \"65536\" is not a whole number from 1 to 65535"},
      {{"display", "add", "--speed", "0"}, "--speed: \"0\" is not a whole number from 1 to 9999999"},
      {{"display", "add", "3"}, "unexpected argument \"3\""},
      {{"display", "add", "--section", "0"}, "unknown option \"--section\""},
      {{"display", "set", "--keep"}, "which display: give its number or --section N"},
      {{"display", "set", "three", "--keep"}, "\"three\" is no display number"},
      {{"display", "remove", "3", "--keep"}, "unknown option \"--keep\""},
      {{"display", "list", "--password-stdin"}, "unknown option \"--password-stdin\""},
      {{"display", "rename", "3"}, "unknown display subcommand \"rename\""},
  };
  for (const auto& c : cases) {
    const ProgramResult r = Displayctl(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_NE(r.err.find("displayctl: " + c.message + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
    EXPECT_EQ(Settings(), kOneDisplay);
  }
}

TEST_F(DisplayCli, AddStopsWhereDisplayAdminsAddStops) {
  for (int rows : {98, 99}) {
    std::string file;
    for (int i = 0; i < rows; ++i) file += Section(i, i + 1, "");
    WriteFile(settings_, file);
    const ProgramResult r = Displayctl({"display", "add"});
    if (rows == 98) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_NE(Settings().find("[VORLANCD98]\r\nfNum=99\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.err.find("holds 99 displays, and DisplayAdmin adds none past 99; nothing added"), std::string::npos)
          << r.err;
      EXPECT_EQ(Settings(), file);
    }
  }
}

TEST_F(DisplayCli, APasswordIsAskedBeforeAnyChange) {
  WriteFile(settings_, kOneDisplay);
  ASSERT_EQ(Displayctl({"password", "set"}, "Касса-7\nКасса-7\n").exitCode, 0);
  const std::string protectedFile = Settings();

  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  } refused[] = {
      {{"display", "add", "--password-stdin"}, "касса-7\n", "the password does not match; nothing changed"},
      {{"display", "remove", "3", "--password-stdin"}, "", "none was entered; nothing changed"},
      {{"display", "set", "3", "--keep"}, "", "none was entered; nothing changed"},
  };
  for (const auto& c : refused) {
    const ProgramResult r = Displayctl(c.args, c.input);
    EXPECT_EQ(r.exitCode, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(Settings(), protectedFile);
  }
  // Listing needs no password, as `list` needs none.
  EXPECT_EQ(Displayctl({"display", "list"}).exitCode, 0);

  ProgramResult r = Displayctl({"display", "add", "--password-stdin"}, "Касса-7\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // From a pipe without the option, as «password check» reads it.
  r = Displayctl({"display", "set", "4", "--no-keep"}, "Касса-7\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(Settings().find("PN1=$pbkdf2-sha256$"), std::string::npos) << "the password stays";

  // On a terminal it is asked without echo, with the window's prompt.
  testing_support::PseudoTerminal terminal;
  const pid_t pid = testing_support::StartProgramOnTerminal(
      testing_support::BinDir() + "/displayctl", {"display", "remove", "4", "--settings", settings_},
      terminal.SlavePath());
  std::string seen;
  for (int i = 0; i < 50 && seen.find("Введите пароль: ") == std::string::npos; ++i) seen += terminal.Drain(100);
  ASSERT_NE(seen.find("Введите пароль: "), std::string::npos) << seen;
  terminal.Write("Касса-7\n");
  EXPECT_EQ(testing_support::FinishProgram(pid), 0);
  seen += terminal.Drain(100);
  EXPECT_EQ(seen.find("Касса-7"), std::string::npos) << "echoed: " << seen;
  EXPECT_EQ(Settings().find("fNum=4"), std::string::npos);
}

// DisplayAdmin as installed beside its driver, on the offscreen platform.
class RunningDisplayAdmin {
 public:
  explicit RunningDisplayAdmin(const std::string& settings) {
    for (const char* file : {"DisplayAdmin", "VorlanCDComServer.so", "libzetlc.so"})
      std::filesystem::copy_file(testing_support::BinDir() + "/" + file, dir_.File(file));
    WriteFile(dir_.File("settings.ini"), settings);
    pid_ = fork();
    if (pid_ == 0) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      execl(dir_.File("DisplayAdmin").c_str(), "DisplayAdmin", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Up once its update message is taken: it holds its lock by then.
    std::string error;
    for (int i = 0; i < 100 && !up_; ++i) {
      up_ = platform::SendNotify("WM_UPDATE_VORLANCD1CDRIVER_V1_0_0", {1, 1}, error);
      if (!up_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~RunningDisplayAdmin() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool Up() const { return up_; }
  pid_t Pid() const { return pid_; }
  std::string Settings() const { return dir_.File("settings.ini"); }

 private:
  testing_support::TempDir dir_;
  pid_t pid_ = -1;
  bool up_ = false;
};

TEST_F(DisplayCli, AChangeOfTheFileARunningDisplayAdminEditsIsWarnedOf) {
  if (!std::filesystem::exists(testing_support::BinDir() + "/DisplayAdmin")) GTEST_SKIP() << "no DisplayAdmin built";
  RunningDisplayAdmin window(kOneDisplay);
  ASSERT_TRUE(window.Up());
  const std::string warning =
      "warning: DisplayAdmin (process " + std::to_string(window.Pid()) + ") edits this file: its next save writes its "
      "own list over this change";
  const auto add = [](const std::string& settings) {
    return testing_support::RunProgram(testing_support::BinDir() + "/displayctl",
                                       {"display", "add", "--settings", settings});
  };
  // Its own file, also by another name that leads to it.
  std::filesystem::create_symlink(window.Settings(), dir_.File("link.ini"));
  for (const std::string& name : {window.Settings(), dir_.File("link.ini")}) {
    const ProgramResult r = add(name);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
  }
  // Another file is none of its business.
  WriteFile(settings_, kOneDisplay);
  const ProgramResult other = add(settings_);
  ASSERT_EQ(other.exitCode, 0) << other.err;
  EXPECT_EQ(other.err.find("warning:"), std::string::npos) << other.err;
}

}  // namespace
