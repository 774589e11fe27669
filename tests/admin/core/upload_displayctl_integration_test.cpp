// displayctl firmware upload: the command line over the same upload core, against
// display-sim on a pseudo-terminal and behind converter-sim.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "admin/core/firmware/upload_dialogue.h"
#include "tests/support/device_holder.h"
#include "tests/support/display_sim_process.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/standin_process.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::DisplaySimProcess;
using testing_support::RunProgram;
using testing_support::TempDir;

// Block 1 holds 01 02 03 04, the rest is erased.
constexpr char kSmallHex[] = ":0400000001020304F2\n:00000001FF\n";

testing_support::ProgramResult Displayctl(const std::vector<std::string>& args) {
  std::vector<std::string> all{"firmware", "upload"};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram(testing_support::BinDir() + "/displayctl", all);
}

std::string ExpectedFlash() { return std::string("\x01\x02\x03\x04", 4) + std::string(8188, '\xFF'); }

// Uploads small.hex in `dir` through a converter-sim with the display inside, started
// with `options` too, and checks the display's flash.
void ExpectUploadThroughConverter(const TempDir& dir, const std::vector<std::string>& options) {
  std::vector<std::string> args{"--port", "0", "--baud", "9600", "--log", dir.File("c.log"), "--flash-dump", dir.File("c.bin")};
  args.insert(args.end(), options.begin(), options.end());
  testing_support::StandInProcess converter("converter-sim", args);
  ASSERT_TRUE(converter.Started());
  const auto run = Displayctl({dir.File("small.hex"), "--host", "127.0.0.1", "--tcp-port",
                               std::to_string(converter.Port()), "--baud", "9600", "--fast"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Прошивку успешно загружено.\n");
  ASSERT_TRUE(testing_support::WaitForFileText(dir.File("c.log"), "flash written to"));
  EXPECT_EQ(testing_support::ReadFile(dir.File("c.bin")), ExpectedFlash());
}

TEST(DisplayctlFirmwareUpload, UploadsOnASerialPortAndThroughAConverter) {
  TempDir dir;
  testing_support::WriteFile(dir.File("small.hex"), kSmallHex);
  {
    DisplaySimProcess display({"--pty", dir.File("tty"), "--baud", "9600", "--flash-dump", dir.File("flash.bin")},
                              dir.Path());
    ASSERT_TRUE(display.Started());
    // Without --baud the upload speaks at the speed of a display as delivered.
    const auto run = Displayctl({dir.File("small.hex"), "--port", dir.File("tty"), "--fast"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Прошивку успешно загружено.\n");
    EXPECT_NE(run.err.find("128/128"), std::string::npos) << "the progress bar reaches its end";
    ASSERT_TRUE(display.WaitForLog("flash written to"));
    EXPECT_EQ(testing_support::ReadFile(dir.File("flash.bin")), ExpectedFlash());
  }
  ExpectUploadThroughConverter(dir, {});
}

// Such a converter asks for its own options the moment the tool connects (RFC 2217
// servers often do); the upload must still see nothing but the loader's replies.
TEST(DisplayctlFirmwareUpload, ThroughAConverterThatSpeaksTelnetFromTheFirstByte) {
  TempDir dir;
  testing_support::WriteFile(dir.File("small.hex"), kSmallHex);
  ExpectUploadThroughConverter(dir, {"--telnet-first"});
}

// A converter that sends one byte every 200 ms to every client and refuses RFC 2217 at
// once. Polled every 100 ms, such a trickle never leaves three quiet polls in a row.
class TricklingConverter {
 public:
  TricklingConverter() : thread_([this] { Run(); }) {}
  ~TricklingConverter() {
    stop_ = true;
    thread_.join();
  }
  uint16_t Port() const { return listener_.Port(); }

 private:
  void Run() {
    std::vector<int> clients;
    auto next = std::chrono::steady_clock::now();
    while (!stop_) {
      if (const int fd = listener_.Accept(10); fd >= 0) clients.push_back(fd);
      for (int fd : clients) {
        char buffer[256];
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // The link's offer: COM-PORT-OPTION and binary refused.
        if (n > 0 && static_cast<uint8_t>(buffer[0]) == 0xFF)
          send(fd, "\xFF\xFE\x2C\xFF\xFE\x00\xFF\xFC\x00", 9, MSG_NOSIGNAL);
      }
      if (std::chrono::steady_clock::now() < next) continue;
      next += std::chrono::milliseconds(200);
      for (int fd : clients) send(fd, "x", 1, MSG_NOSIGNAL);
    }
    for (int fd : clients) close(fd);
  }

  testing_support::LoopbackListener listener_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(DisplayctlFirmwareUpload, ATricklingConverterEndsEachStepInItsTime) {
  TempDir dir;
  testing_support::WriteFile(dir.File("small.hex"), kSmallHex);
  TricklingConverter converter;
  const auto start = std::chrono::steady_clock::now();
  const auto run = Displayctl({dir.File("small.hex"), "--host", "127.0.0.1", "--tcp-port",
                               std::to_string(converter.Port()), "--baud", "9600", "--fast"});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.exitCode, 1);
  // The pause after the restart request asks for 5000 bytes: a trickle would hold it for
  // ever; it ends at 2.4 s, and the identification gets seven stray bytes.
  EXPECT_EQ(run.out, std::string(admin::firmware::kUploadIdentifyFailed) + "\n");
  EXPECT_LT(took, std::chrono::seconds(12));
}

TEST(DisplayctlFirmwareUpload, FailuresPrintTheSystemsMessage) {
  TempDir dir;
  testing_support::WriteFile(dir.File("small.hex"), kSmallHex);
  testing_support::WriteFile(dir.File("bad.hex"), ":0400000001020304F2 \n:00000001FF\n");
  DisplaySimProcess display({"--pty", dir.File("tty"), "--baud", "4800", "--fault", "identify:silent"}, dir.Path());
  ASSERT_TRUE(display.Started());

  auto run = Displayctl({dir.File("small.hex"), "--port", dir.File("tty"), "--baud", "4800", "--fast"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, std::string(admin::firmware::kUploadIdentifyFailed) + "\n");

  run = Displayctl({dir.File("bad.hex"), "--port", dir.File("tty")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "Ошибка в структуре файла прошивки.\n") << "the file is refused before any link opens";
}

// A port that does not open is named with the system's reason before anything is sent; the
// loader's message stays for a display that does not answer.
TEST(DisplayctlFirmwareUpload, APortThatDoesNotOpenIsNamedWithItsReason) {
  TempDir dir;
  testing_support::WriteFile(dir.File("small.hex"), kSmallHex);
  testing_support::PseudoTerminal held;
  testing_support::DeviceHolder holder(held.SlavePath(), "till-holder");
  ASSERT_TRUE(holder.Holds());
  testing_support::WriteFile(dir.File("plain"), "");
  struct Case {
    std::string port;
    std::string message;
  } cases[] = {
      {dir.File("ttyGone"), "serial device " + dir.File("ttyGone") + " does not exist (No such file or directory)"},
      {held.SlavePath(), held.SlavePath() + " is busy: another program holds it; held by till-holder (" +
                             std::to_string(holder.Pid()) + ")"},
      {dir.File("plain"), dir.File("plain") + " is not a serial device (Inappropriate ioctl for device)"},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const auto run = Displayctl({dir.File("small.hex"), "--port", c.port, "--fast"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "no wait for a loader";
    EXPECT_EQ(run.exitCode, 1) << c.port;
    EXPECT_EQ(run.out, "") << c.port;
    EXPECT_EQ(run.err, "displayctl: " + c.message + "; nothing was sent\n");
  }
}

// displayctl upload running in the background, its standard error (and, with
// `outputToo`, its standard output: "2>&1 |") read from a pipe as it comes.
class RunningUpload {
 public:
  explicit RunningUpload(const std::vector<std::string>& args, bool outputToo = false) {
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0) return;
    std::vector<std::string> all{testing_support::BinDir() + "/displayctl", "firmware", "upload"};
    all.insert(all.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
      // As from a shell: the test's own process ignores SIGPIPE, and a child would inherit that.
      signal(SIGPIPE, SIG_DFL);
      dup2(err[1], 2);
      if (outputToo) dup2(err[1], 1);
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(err[1]);
    err_ = err[0];
  }
  ~RunningUpload() {
    if (pid_ > 0 && exitCode_ == -2) {
      kill(pid_, SIGKILL);
      Finish();
    }
    if (err_ >= 0) close(err_);
  }

  // Reads standard error until it holds `text`; false after `timeoutMs` or at its end.
  bool WaitForError(const std::string& text, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (err.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
    return true;
  }
  void Signal(int signal) { kill(pid_, signal); }
  // The reader goes away, as `head` does once it has its lines.
  void CloseReader() {
    close(err_);
    err_ = -1;
  }
  // Reads the rest and waits for the exit status (-1: not a normal exit).
  int Finish() {
    while (ReadSome(10000)) {
    }
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
  }

  std::string err;

 private:
  bool ReadSome(int timeoutMs) {
    if (err_ < 0) return false;
    pollfd p{err_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(err_, buffer, sizeof buffer);
    if (n <= 0) return false;
    err.append(buffer, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int err_ = -1;
  int exitCode_ = -2;
};

// Ctrl-C in the middle of the writing: the upload stops between two replies, says where
// that leaves the display, and ends with the port closed; a new upload brings the display
// back. Into a pipe the progress is one plain line per step, and an image with data past
// the display's 8 KiB is warned about before anything is sent.
TEST(DisplayctlFirmwareUpload, CtrlCStopsTheUploadAndANewUploadBringsTheDisplayBack) {
  TempDir dir;
  // kSmallHex, and one byte at 0x2000, past the display's flash.
  testing_support::WriteFile(dir.File("big.hex"), ":0400000001020304F2\n:01200000AB34\n:00000001FF\n");
  testing_support::WriteFile(dir.File("small.hex"), kSmallHex);
  DisplaySimProcess display({"--pty", dir.File("tty"), "--baud", "9600", "--flash-dump", dir.File("flash.bin")},
                            dir.Path());
  ASSERT_TRUE(display.Started());
  {
    // Without --fast every block is written, so the upload is still at it when stopped.
    RunningUpload upload({dir.File("big.hex"), "--port", dir.File("tty"), "--baud", "9600"});
    ASSERT_TRUE(upload.WaitForError("written: 16/128\n", 20000)) << upload.err;
    const auto stopped = std::chrono::steady_clock::now();
    upload.Signal(SIGINT);
    EXPECT_EQ(upload.Finish(), 130) << upload.err;
    // At the next poll, long before the 28 s the whole upload takes; a loaded machine may let
    // a few more blocks and a progress line go out before the signal arrives.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(8)) << "stopped at the next poll";
    const std::string begin =
        "displayctl: warning: the image holds data up to byte 8193, but the display holds only the first 8192 "
        "bytes; the rest is not written\n"
        "restarting the display into its loader (9600 bit/s)\n"
        "identifying the loader (115200 bit/s)\n"
        "erasing the memory\n"
        "writing the blocks\n"
        "written: 16/128\n";
    const std::string end =
        "displayctl: upload stopped; the display stays in its loader (it shows no texts) until a new upload "
        "brings it back\n";
    ASSERT_TRUE(upload.err.starts_with(begin) && upload.err.ends_with(end)) << upload.err;
    // Between them, only further progress lines, and never the last block.
    std::string between = upload.err.substr(begin.size(), upload.err.size() - begin.size() - end.size());
    for (int written = 32; written < 128 && between.starts_with("written: " + std::to_string(written) + "/128\n");
         written += 16)
      between.erase(0, ("written: " + std::to_string(written) + "/128\n").size());
    EXPECT_EQ(between, "") << upload.err;
  }
  // The port was given back: the new upload opens it and finds the loader where it was left.
  const auto again = Displayctl({dir.File("small.hex"), "--port", dir.File("tty"), "--baud", "9600", "--fast"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, "Прошивку успешно загружено.\n");
  ASSERT_TRUE(display.WaitForLog("flash written to"));
  EXPECT_EQ(testing_support::ReadFile(dir.File("flash.bin")), ExpectedFlash());
}

// "displayctl firmware upload ... 2>&1 | head -n 4": the reader goes away as the writing
// begins, with the display erased. The upload goes on to its end, the lines nobody reads
// are dropped, and the exit status says that the upload succeeded.
TEST(DisplayctlFirmwareUpload, AReaderThatGoesAwayDoesNotStopTheUpload) {
  TempDir dir;
  testing_support::WriteFile(dir.File("small.hex"), kSmallHex);
  DisplaySimProcess display({"--pty", dir.File("tty"), "--baud", "9600", "--flash-dump", dir.File("flash.bin")},
                            dir.Path());
  ASSERT_TRUE(display.Started());
  RunningUpload upload({dir.File("small.hex"), "--port", dir.File("tty"), "--baud", "9600", "--fast"}, true);
  // The next line comes once the block with data is written, a reply of the loader later.
  ASSERT_TRUE(upload.WaitForError("writing the blocks\n", 20000)) << upload.err;
  upload.CloseReader();
  EXPECT_EQ(upload.Finish(), 0) << "-1: ended by a signal";
  ASSERT_TRUE(display.WaitForLog("flash written to"));
  EXPECT_EQ(testing_support::ReadFile(dir.File("flash.bin")), ExpectedFlash());
}

TEST(DisplayctlFirmwareUpload, BadUsage) {
  const std::vector<std::vector<std::string>> cases{
      {},
      {"f.hex"},
      {"f.hex", "--port", "/dev/null", "--host", "127.0.0.1"},
      {"f.hex", "--port", "/dev/null", "--tcp-port", "20108"},
      {"f.hex", "--host", "127.0.0.1", "--tcp-port", "70000"},
      {"f.hex", "--port", "/dev/null", "--baud", "fast"},
      {"f.hex", "--port"},
      {"f.hex", "g.hex", "--port", "/dev/null"},
  };
  for (const auto& args : cases) {
    const auto run = Displayctl(args);
    EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(args);
  }
}

}  // namespace
