// DisplayAdmin.exe as a technician meets it on a Windows till, under Wine on a virtual screen
// the test starts: the shell's own test program (built with MinGW; it hosts the windows in its
// process and drives them by their control identifiers) beside display-sims behind COM5 and on
// a loopback TCP port, and converter-sims on the other side of a namespace pair; and the
// program itself: a second start, a start without the driver or the link library, and a send
// of displayctl.exe while it runs. The 32-bit build runs every suite; the 64-bit build the
// start, the tray structure and a send through COM5.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "admin/core/password_store.h"
#include "tests/discovery/converter_sim_process.h"
#include "tests/discovery/namespace_pair.h"
#include "tests/support/device_holders.h"
#include "tests/support/display_sim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_screen.h"
#include "tests/support/wine_prefix.h"

namespace fs = std::filesystem;
using discovery_testing::ConverterSimProcess;
using testing_support::DisplaySimProcess;
using testing_support::Shell;
using testing_support::WindowsArch;

namespace {

constexpr char kShellTests[] = "displayadmin-shell-tests.exe";
const char* const kProgramFiles[] = {"DisplayAdmin.exe", "VorlanCDComServer.dll", "zetlc.dll", "DisplayAdmin.conf"};

// A word for sh, in single quotes.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A Linux path as the prefix's programs see it, on drive Z:.
std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

std::string MakeDir(const std::string& dir) {
  fs::create_directories(dir);
  return dir;
}

// The displays behind COM5 (at 9600 bit/s, with its loader and flash) and on a TCP port.
struct Displays {
  explicit Displays(const std::string& dir)
      : serial({"--pty", dir + "/tty", "--baud", "9600", "--flash-dump", dir + "/flash.bin"}, MakeDir(dir + "/serial")),
        tcp({"--tcp", "0"}, MakeDir(dir + "/tcp")) {}
  bool Started() const { return serial.Started() && tcp.Started(); }
  std::string Environment(const std::string& dir) const {
    return "VORLAN_TEST_SERIAL_LOG='" + WindowsPath(serial.LogPath()) + "' VORLAN_TEST_TCP_LOG='" +
           WindowsPath(tcp.LogPath()) + "' VORLAN_TEST_TCP_PORT=" + std::to_string(tcp.Port()) +
           " VORLAN_TEST_FLASH_DUMP='" + WindowsPath(dir + "/flash.bin") + "'";
  }
  DisplaySimProcess serial;
  DisplaySimProcess tcp;
};


class ShellUnderWine : public ::testing::TestWithParam<WindowsArch> {
 protected:
  void SetUp() override {
    if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
  }
  void TearDown() override {
    // Wine lets go of the pseudo-terminals before the displays close them.
    if (prefix_) prefix_->StopServer();
  }

  // The virtual screen: its size and the window manager that runs on it (none: Wine places
  // the windows itself).
  struct Desktop {
    int width = 1280;
    int height = 1024;
    std::string windowManager;
  };
  // The default desktop with `manager` on it (none when empty), unless the pictures ask for
  // another (scripts/windows-screenshots): VORLAN_SCREEN_SIZE=WxH, VORLAN_WINDOW_MANAGER=program.
  static Desktop DesktopWith(const std::string& manager) {
    Desktop desktop;
    desktop.windowManager = manager;
    if (const char* size = std::getenv("VORLAN_SCREEN_SIZE"); size && *size) {
      EXPECT_EQ(std::sscanf(size, "%dx%d", &desktop.width, &desktop.height), 2) << "VORLAN_SCREEN_SIZE=" << size;
    }
    if (const char* asked = std::getenv("VORLAN_WINDOW_MANAGER")) desktop.windowManager = asked;
    return desktop;
  }
  // The shell's own tests run on a desktop with a task bar and a tray, as a till's Windows has
  // (and as quick: without a tray to dock to, every tray icon costs Wine two seconds).
  static Desktop ShellDesktop() { return DesktopWith("icewm"); }

  // A prefix whose programs draw on a virtual screen, with the program, its libraries and the
  // shell's test program in C:\vorlancd (less the files named in `leaveOut`).
  bool MakePrefix(std::initializer_list<const char*> leaveOut = {}, const Desktop& desktop = DesktopWith("")) {
    const std::string bin = testing_support::WindowsBinDir(GetParam());
    const std::string tests = bin + "/../tests/" + kShellTests;
    for (const std::string& file : {bin + "/DisplayAdmin.exe", tests}) {
      EXPECT_TRUE(fs::exists(file)) << file << " of the Windows build is missing";
      if (!fs::exists(file)) return false;
    }
    screen_ = std::make_unique<testing_support::VirtualScreen>(desktop.width, desktop.height);
    EXPECT_TRUE(screen_->Ok()) << "Xvfb did not start";
    managed_ = !desktop.windowManager.empty();
    if (managed_ && screen_->Ok()) {
      EXPECT_TRUE(screen_->StartWindowManager(desktop.windowManager))
          << desktop.windowManager << " did not start (scripts/setup --windows installs it)";
    }
    prefix_ = std::make_unique<testing_support::WinePrefix>(GetParam());
    EXPECT_TRUE(prefix_->Ok()) << "the Wine prefix could not be made";
    if (!screen_->Ok() || !prefix_->Ok()) return false;
    EXPECT_TRUE(prefix_->UseDisplay(screen_->Display(), managed_)) << "the prefix's server did not start again";
    app_ = prefix_->Path() + "/drive_c/vorlancd";
    fs::create_directories(app_);
    for (const char* file : kProgramFiles) {
      if (std::find(leaveOut.begin(), leaveOut.end(), std::string(file)) != leaveOut.end()) continue;
      fs::copy_file(bin + "/" + file, app_ + "/" + file, fs::copy_options::overwrite_existing);
    }
    fs::copy_file(tests, app_ + "/" + kShellTests, fs::copy_options::overwrite_existing);
    return true;
  }

  // The displays, started, the serial one linked as COM5; null when one did not start.
  std::unique_ptr<Displays> StartDisplays() {
    auto displays = std::make_unique<Displays>(dir_.Path());
    if (!displays->Started()) return nullptr;
    prefix_->LinkComPort(5, displays->serial.Address());
    return displays;
  }

  // Runs the shell's test program with a filter and the peers' names; its exit status.
  // With VORLAN_SCREENSHOTS naming a folder, the pictures of the windows the shell's tests ask
  // for (a file NAME.request holding the part of the screen) are left there as NAME.png.
  int RunShellTests(const std::string& filter, const std::string& environment, std::string& output) {
    const char* screenshots = std::getenv("VORLAN_SCREENSHOTS");
    const bool wanted = screenshots && *screenshots && GetParam() == WindowsArch::X86;  // of the 32-bit run
    const std::string pictures = wanted ? fs::absolute(screenshots).string() : "";
    std::atomic<bool> running{true};
    std::thread photographer;
    if (!pictures.empty()) {
      fs::create_directories(pictures);
      photographer = std::thread([&] {
        while (running) {
          std::error_code ec;
          for (const auto& request : fs::directory_iterator(pictures, ec)) {
            if (request.path().extension() != ".request") continue;
            const std::string area = testing_support::ReadFile(request.path().string());
            if (area.empty()) continue;  // still being written
            fs::path png = request.path();
            png.replace_extension(".png");
            // Under a window manager the whole screen: its frames and its task bar belong to the picture.
            EXPECT_TRUE(screen_->Capture(png.string(), managed_ ? "" : area));
            fs::remove(request.path(), ec);
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      });
    }
    const std::string pass = pictures.empty() ? "" : " VORLAN_TEST_SCREENSHOTS='" + WindowsPath(pictures) + "'";
    const int status = Shell(prefix_->Environment() + " " + environment + pass + " wine 'C:\\vorlancd\\" +
                                 kShellTests + "' --gtest_filter='" + filter + "' --gtest_color=no",
                             output);
    running = false;
    if (photographer.joinable()) photographer.join();
    // A filter that matches nothing passes without testing anything.
    EXPECT_EQ(output.find("Running 0 tests"), std::string::npos) << "no test of the shell matches " << filter;
    return status;
  }

  // Runs `command` with the screen, within `seconds`; its exit status.
  int X(const std::string& command, std::string& output, int seconds = 10) {
    return Shell("timeout " + std::to_string(seconds) + " env DISPLAY=" + screen_->Display() + " " + command, output);
  }
  // Waits for a window whose title matches `pattern` (a mapped one if `mapped`); its X id.
  std::string WaitForWindow(const std::string& pattern, int seconds = 20, bool mapped = false) {
    std::string out;
    const std::string search = std::string("xdotool search ") + (mapped ? "--onlyvisible " : "") + "--name \"" + pattern + "\"";
    X("sh -c 'until " + search + "; do sleep 0.2; done'", out, seconds);
    return out.substr(0, out.find('\n'));
  }
  // With VORLAN_SCREENSHOTS naming a folder, the whole screen as `name`.png there.
  void Snapshot(const std::string& name) {
    const char* folder = std::getenv("VORLAN_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0' || GetParam() != WindowsArch::X86) return;
    fs::create_directories(folder);
    EXPECT_TRUE(screen_->Capture((fs::absolute(folder) / (name + ".png")).string()));
  }
  // Starts DisplayAdmin.exe of the prefix without waiting for it.
  void StartProgram() {
    std::string out;
    Shell(prefix_->Environment() + " sh -c \"cd '" + app_ + "' && wine DisplayAdmin.exe >/dev/null 2>&1 &\"", out);
  }

  std::unique_ptr<testing_support::VirtualScreen> screen_;
  std::unique_ptr<testing_support::WinePrefix> prefix_;
  std::string app_;
  bool managed_ = false;  // a window manager runs on the screen
  testing_support::TempDir dir_;
};

class ShellUnderWine32 : public ShellUnderWine {};

}  // namespace

// With the search window as designed: it is never shown there, so it needs no converters.
TEST_P(ShellUnderWine32, MainWindowAndEditor) {
  ASSERT_TRUE(MakePrefix({}, ShellDesktop()));
  std::string out;
  EXPECT_EQ(RunShellTests("Startup.*:Editor.*:SearchLayout.*", "", out), 0) << out;
}

TEST_P(ShellUnderWine32, PasswordDialog) {
  ASSERT_TRUE(MakePrefix({}, ShellDesktop()));
  std::string out;
  EXPECT_EQ(RunShellTests("Password.*", "", out), 0) << out;
}

TEST_P(ShellUnderWine32, SendsAndTheFirmwareWindow) {
  ASSERT_TRUE(MakePrefix({}, ShellDesktop()));
  const auto displays = StartDisplays();
  ASSERT_TRUE(displays) << "a display-sim did not start";
  std::string out;
  EXPECT_EQ(RunShellTests("Connection.*:Firmware.*", displays->Environment(dir_.Path()), out), 0) << out;
}

// The windows on the small screens a till has, with a desktop's task bar (a window manager
// of Debian's, icewm, so that the work area is less than the screen as on Windows): every
// text fits its control, the main window the work area, a resize leaves nothing stale.
TEST_P(ShellUnderWine32, EveryTextFitsItsControlAt1024x768And800x600) {
  for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{800, 600}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    ASSERT_TRUE(MakePrefix({}, {width, height, "icewm"}));
    std::string out;
    EXPECT_EQ(RunShellTests("Fit.*", "", out), 0) << out;
    prefix_->StopServer();
    prefix_.reset();
    screen_.reset();
  }
}

// Both kinds of a second start: the box, then the end; the first instance is not touched.
TEST_P(ShellUnderWine32, ASecondStartShowsTheBoxAndEnds) {
  ASSERT_TRUE(MakePrefix());
  StartProgram();
  const std::string first = WaitForWindow("Версия драйвера");
  ASSERT_FALSE(first.empty()) << "the first DisplayAdmin.exe showed no window";
  std::string second;
  // The box is the only shown window of that title (the first one's application window is
  // hidden); Return answers it, pressed until the second one has ended (a press before the box
  // takes keys is lost).
  // The press can close the box before xdotool is done with the window: its status says nothing.
  const std::string script = "cd '" + app_ + "' && export DISPLAY=" + screen_->Display() +
                             " && { wine DisplayAdmin.exe & pid=$!; while kill -0 $pid 2>/dev/null; do " +
                             "box=$(xdotool search --onlyvisible --name '^DisplayAdmin$' 2>/dev/null | head -n 1); " +
                             "[ -n \"$box\" ] && echo answered && xdotool key --window \"$box\" Return 2>/dev/null; " +
                             "sleep 0.3; done; wait $pid; }";
  const int status = Shell("timeout 60 " + prefix_->Environment() + " sh -c " + Quoted(script), second);
  EXPECT_EQ(status, 0) << second;
  EXPECT_NE(second.find("answered"), std::string::npos) << "the second start ended without the box";
  // The first one's window is still there.
  EXPECT_EQ(WaitForWindow("Версия драйвера", 3), first);
}

// DisplayAdmin.exe running, shown and in the tray, beside a till's displayctl.exe: the display
// behind COM5 keeps its connection, yet the tool does not hold it, and it takes the till's text.
// Wine does not refuse a held port to a second program, so the test looks at who holds it.
TEST_P(ShellUnderWine32, TheRunningProgramHoldsNoDisplay) {
  ASSERT_TRUE(MakePrefix());
  fs::copy_file(testing_support::WindowsBinDir(GetParam()) + "/displayctl.exe", app_ + "/displayctl.exe");
  const auto displays = StartDisplays();
  ASSERT_TRUE(displays) << "a display-sim did not start";
  const std::string keptDisplay = "[VORLANCD0]\r\nfNum=1\r\nfComBaudRate=9600\r\nfLeaveConnect=1\r\nfComPortName=COM5\r\n";
  size_t frames = 0;
  for (const bool inTheTray : {false, true}) {
    SCOPED_TRACE(inTheTray ? "in the tray" : "shown");
    testing_support::WriteFile(app_ + "/settings.ini", (inTheTray ? "[GLOBALP]\r\nActivSeen=1\r\n" : "") + keptDisplay);
    StartProgram();
    // The caption shows the driver's version once the settings are loaded, hidden or not.
    ASSERT_FALSE(WaitForWindow("Версия драйвера").empty()) << "DisplayAdmin.exe made no main window";
    std::string out;
    // Shown within the bound, or, in the tray, not shown within a second.
    X("sh -c 'until xdotool search --onlyvisible --name \"Версия драйвера\"; do sleep 0.2; done'", out,
      inTheTray ? 1 : 10);
    EXPECT_EQ(out.empty(), inTheTray) << "the window shows exactly when the tool does not start in the tray";
    EXPECT_TRUE(testing_support::DeviceHolders(displays->serial.Address()).empty()) << "COM5 is held";
    EXPECT_EQ(prefix_->Run("'C:\\vorlancd\\displayctl.exe' send 1 till", out), 0) << out;
    EXPECT_EQ(displays->serial.WaitForFrames(++frames).size(), frames) << displays->serial.LogText();
    prefix_->StopServer();  // the program ends with the prefix's server
  }
}

// With a password set, the program's first window on the screen is the password dialog: the
// main window is not mapped (so it has no task bar button either) until the entry was right.
TEST_P(ShellUnderWine32, ThePasswordComesBeforeTheMainWindowOnTheScreen) {
  ASSERT_TRUE(MakePrefix());
  testing_support::WriteFile(app_ + "/settings.ini", "[GLOBALP]\r\nPN1=" + *admin::MakePasswordHash("secret") +
                                                         "\r\n[VORLANCD0]\r\nfNum=1\r\nfComPortName=COM7\r\n");
  StartProgram();
  const std::string dialog = WaitForWindow("^Драйвер весов: Пароль$", 20, true);
  ASSERT_FALSE(dialog.empty()) << "no password dialog came up";
  std::string out;
  // A while on the screen: nothing of the main window gets mapped meanwhile.
  for (int i = 0; i < 5; ++i) {
    EXPECT_NE(X("xdotool search --onlyvisible --name 'Версия драйвера|Адиминистирование'", out), 0)
        << "the main window is on the screen behind the dialog: " << out;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Snapshot("startup-password");
  EXPECT_EQ(X("sh -c 'xdotool windowactivate --sync " + dialog + " 2>/dev/null; xdotool windowfocus --sync " + dialog +
                  " && xdotool type --delay 20 secret && xdotool key Return'",
              out),
            0)
      << out;
  EXPECT_FALSE(WaitForWindow("Версия драйвера", 20, true).empty()) << "the main window did not come up";
  if (std::getenv("VORLAN_SCREENSHOTS")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // drawn
    Snapshot("startup-after-password");
  }
}

TEST_P(ShellUnderWine32, NoStartWithoutTheDriverOrTheLinkLibrary) {
  for (const char* missing : {"VorlanCDComServer.dll", "zetlc.dll"}) {
    SCOPED_TRACE(missing);
    ASSERT_TRUE(MakePrefix({missing}));
    std::string out;
    const int status = Shell("timeout 60 " + prefix_->Environment() + " sh -c \"cd '" + app_ + "' && wine DisplayAdmin.exe\"", out);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(status, 124) << "it ran instead of ending";
    EXPECT_TRUE(WaitForWindow("Версия драйвера", 1).empty());
    prefix_->StopServer();
    prefix_.reset();
    screen_.reset();
  }
}

// The 64-bit build: the program starts, the tray structure has the size of its target, and a
// text goes through COM5.
TEST_P(ShellUnderWine, StartTrayStructureAndASendThroughCom5) {
  ASSERT_TRUE(MakePrefix());
  const auto displays = StartDisplays();
  ASSERT_TRUE(displays) << "a display-sim did not start";
  std::string out;
  EXPECT_EQ(RunShellTests("Startup.TheTrayIconGoesToTheShellInItsFullSize:Connection.SendsThroughCom5AndOverTcpAreLoggedInColour",
                          displays->Environment(dir_.Path()), out),
            0)
      << out;
  StartProgram();
  EXPECT_FALSE(WaitForWindow("Версия драйвера").empty()) << "DisplayAdmin.exe showed no window";
}

class ShellUnderWineInNamespaces : public ShellUnderWine {
 protected:
  void SetUp() override {
    ShellUnderWine::SetUp();
    if (IsSkipped()) return;
    RUN_INSIDE_NAMESPACE_PAIR();
    inside_ = true;
  }
  bool inside_ = false;
};

// The search broadcasts: only inside the pair, with the prefix's server started in here and
// checked before anything is sent.
TEST_P(ShellUnderWineInNamespaces, TheSearchWindowFindsTwoConverters) {
  if (!inside_) return;
  ASSERT_TRUE(MakePrefix());
  std::string error;
  ASSERT_TRUE(prefix_->ServerInThisNamespace(error)) << error;
  ConverterSimProcess a({"--mac", "02:00:00:00:00:0A", "--ip", "10.250.0.20", "--mask", "255.255.255.0", "--framing", "8N1"});
  ConverterSimProcess b({"--mac", "02:00:00:00:00:0B", "--ip", "192.168.77.5", "--mask", "255.255.0.0", "--baud", "19200",
                         "--framing", "8O1"});
  ASSERT_TRUE(a.Ready() && b.Ready());
  std::string out;
  EXPECT_EQ(RunShellTests("Search.*", "VORLAN_TEST_CONVERTERS=2", out), 0) << out;
}

INSTANTIATE_TEST_SUITE_P(Windows, ShellUnderWine32, ::testing::Values(WindowsArch::X86), testing_support::ArchParamName);
INSTANTIATE_TEST_SUITE_P(Windows, ShellUnderWine, ::testing::Values(WindowsArch::X64), testing_support::ArchParamName);
INSTANTIATE_TEST_SUITE_P(Windows, ShellUnderWineInNamespaces, ::testing::Values(WindowsArch::X86),
                         testing_support::ArchParamName);
