// display-sim as a process: its pseudo-terminal and link, its TCP port, the idle-gap rule
// on a real line, the loader and flash dump, fault options, and a clean end on SIGTERM.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "admin/core/firmware/loader_protocol.h"
#include "platform/serial.h"
#include "tests/support/display_sim_process.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/temp_dir.h"

namespace {

namespace lp = firmware::loader;
using testing_support::DisplaySimProcess;
using testing_support::LoggedFrame;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// The tool's side of a serial line: opened like a serial port, 8 data bits, no parity.
class SerialLine {
 public:
  SerialLine(const std::string& path, int32_t baud, platform::StopBits stopBits = platform::StopBits::One) : device_(platform::SerialDevice::Open(path)) {
    if (!device_) return;
    platform::SerialSettings s;
    s.baudRate = baud;
    s.stopBits = stopBits;
    device_->SetSettings(s);
    device_->SetTimeouts({0, 0, 1500, 0, 0});
  }
  bool Open() const { return device_ != nullptr; }
  void Write(const std::string& bytes) {
    size_t written = 0;
    device_->Write(bytes.data(), bytes.size(), 2000, written);
  }
  // Up to `count` bytes within the read time.
  std::string Read(size_t count) {
    std::string buffer(count, '\0');
    size_t received = 0;
    device_->Read(buffer.data(), count, received);
    buffer.resize(received);
    return buffer;
  }

 private:
  std::unique_ptr<platform::SerialDevice> device_;
};

std::string Restart() { return std::string(lp::kRestartRequest.begin(), lp::kRestartRequest.end()); }
std::string Address(uint16_t word) {
  auto c = lp::AddressCommand(word);
  return std::string(c.begin(), c.end());
}

class DisplaySimTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string link = dir.File("display");
};

TEST_F(DisplaySimTest, LinkPointsAtTheDeviceUntilSigterm) {
  auto sim = std::make_unique<DisplaySimProcess>(std::vector<std::string>{"--pty", link}, dir.Path());
  ASSERT_TRUE(sim->Started());
  EXPECT_EQ(sim->Address().rfind("/dev/pts/", 0), 0u) << sim->Address();
  EXPECT_EQ(std::filesystem::read_symlink(link).string(), sim->Address());
  EXPECT_EQ(sim->Stop(), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_NE(sim->LogText().find("display-sim stopped"), std::string::npos);
}

TEST_F(DisplaySimTest, AStaleLinkIsReplacedButNoOtherFile) {
  std::filesystem::create_symlink("/dev/pts/nonexistent", link);
  {
    DisplaySimProcess sim({"--pty", link}, dir.Path());
    ASSERT_TRUE(sim.Started());
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), sim.Address());
  }
  WriteFile(link, "precious");
  DisplaySimProcess refused({"--pty", link}, dir.Path());
  EXPECT_FALSE(refused.Started());
  EXPECT_EQ(refused.Stop(), 1);
  EXPECT_EQ(ReadFile(link), "precious");
}

// Without --baud it reads as a display reads when it is delivered, and as DisplayAdmin
// sends to a display it has just added: 9600 bit/s.
TEST_F(DisplaySimTest, WithoutASpeedItReadsAtTheSpeedOfADisplayAsDelivered) {
  DisplaySimProcess sim({"--pty", link}, dir.Path());
  ASSERT_TRUE(sim.Started());
  EXPECT_TRUE(sim.WaitForLog("at 9600 bit/s")) << sim.LogText();
  SerialLine line(link, 9600);
  ASSERT_TRUE(line.Open());
  line.Write(std::string(20, 'n') + std::string(20, 'w'));
  auto frames = sim.WaitForFrames(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].row1, std::string(20, 'n'));
  EXPECT_EQ(frames[0].row2, std::string(20, 'w'));
  EXPECT_EQ(frames[0].note, "") << "no line mismatch";
}

TEST_F(DisplaySimTest, AnIdleGapRealignsFramesOnTheLine) {
  DisplaySimProcess sim({"--pty", link, "--baud", "4800"}, dir.Path());
  ASSERT_TRUE(sim.Started());
  SerialLine line(link, 4800);
  ASSERT_TRUE(line.Open());
  line.Write(std::string(39, 'a'));  // one byte lost on the way
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  line.Write(std::string(20, 'b') + std::string(20, 'c'));
  auto frames = sim.WaitForFrames(2);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_FALSE(frames[0].complete);
  EXPECT_TRUE(frames[1].complete);
  EXPECT_EQ(frames[1].row1, std::string(20, 'b'));
  EXPECT_EQ(frames[1].row2, std::string(20, 'c'));
}

TEST_F(DisplaySimTest, OtherStopBitsAreLogged) {
  DisplaySimProcess sim({"--pty", link, "--baud", "4800"}, dir.Path());
  ASSERT_TRUE(sim.Started());
  SerialLine line(link, 4800, platform::StopBits::Two);
  ASSERT_TRUE(line.Open());
  line.Write(std::string(40, 'x'));
  auto frames = sim.WaitForFrames(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_NE(frames[0].row1, std::string(20, 'x'));
  EXPECT_NE(frames[0].note.find("2 stop bits"), std::string::npos) << frames[0].note;
}

TEST_F(DisplaySimTest, CodePageFromTheEnvironment) {
  setenv("VORLANCD_CODEPAGE", "KOI8-R", 1);
  DisplaySimProcess sim({"--pty", link, "--baud", "4800"}, dir.Path());
  unsetenv("VORLANCD_CODEPAGE");
  ASSERT_TRUE(sim.Started());
  SerialLine line(link, 4800);
  ASSERT_TRUE(line.Open());
  // "Тест" in KOI8-R.
  line.Write("\xF4\xC5\xD3\xD4" + std::string(36, ' '));
  auto frames = sim.WaitForFrames(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].row1, "Тест" + std::string(16, ' '));
}

TEST_F(DisplaySimTest, LoaderDialogueWritesTheFlashDump) {
  const std::string dump = dir.File("flash.bin");
  DisplaySimProcess sim({"--pty", link, "--baud", "4800", "--flash-dump", dump, "--fault", "identify:silent@1"}, dir.Path());
  ASSERT_TRUE(sim.Started());
  {
    SerialLine running(link, 4800);
    ASSERT_TRUE(running.Open());
    running.Write(Restart());
    ASSERT_TRUE(sim.WaitForLog("loader started at 115200 bit/s"));
  }
  SerialLine loader(link, lp::kLoaderBaudRate);
  ASSERT_TRUE(loader.Open());
  loader.Write("S");
  EXPECT_EQ(loader.Read(7), "") << "the first identification is to go unanswered";
  loader.Write("S");
  EXPECT_EQ(loader.Read(7), "VCDLDR1");
  loader.Write("eRAeS");
  EXPECT_EQ(loader.Read(1), "\r");
  const std::string block(64, '\x5A');
  loader.Write(Address(lp::BlockWordAddress(2)));
  EXPECT_EQ(loader.Read(1), "\r");
  loader.Write(std::string(lp::kDataCommandHeader) + block);
  EXPECT_EQ(loader.Read(1), "\r");
  loader.Write("EeX");
  EXPECT_EQ(loader.Read(1), "\r");
  ASSERT_TRUE(sim.WaitForLog("flash written to"));

  std::string flash = ReadFile(dump);
  ASSERT_EQ(flash.size(), lp::kFlashSize);
  EXPECT_EQ(flash.substr(64, 64), block);
  EXPECT_EQ(flash.substr(0, 64), std::string(64, '\xFF'));
  std::filesystem::remove(dump);
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_EQ(ReadFile(dump).size(), lp::kFlashSize) << "written again on exit";
}

TEST_F(DisplaySimTest, FlashLoadSeedsTheFlash) {
  const std::string old = dir.File("old.bin"), dump = dir.File("dump.bin");
  WriteFile(old, "OLD FIRMWARE");
  DisplaySimProcess sim({"--pty", link, "--flash-load", old, "--flash-dump", dump}, dir.Path());
  ASSERT_TRUE(sim.Started());
  EXPECT_EQ(sim.Stop(), 0);
  const std::string flash = ReadFile(dump);
  ASSERT_EQ(flash.size(), lp::kFlashSize);
  EXPECT_EQ(flash.substr(0, 13), "OLD FIRMWARE\xFF");
}

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST_F(DisplaySimTest, ANewTcpClientReplacesTheOld) {
  DisplaySimProcess sim({"--tcp", "0"}, dir.Path());
  ASSERT_TRUE(sim.Started());
  ASSERT_EQ(sim.Address().rfind("127.0.0.1:", 0), 0u) << sim.Address();
  int first = Connect(sim.Port());
  ASSERT_GE(first, 0);
  ASSERT_EQ(send(first, std::string(40, '1').data(), 40, MSG_NOSIGNAL), 40);
  ASSERT_EQ(sim.WaitForFrames(1).size(), 1u);

  int second = Connect(sim.Port());
  ASSERT_GE(second, 0);
  // The old connection is closed by the display's side: end of stream, not just silence.
  pollfd p{first, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  char byte;
  EXPECT_EQ(recv(first, &byte, 1, 0), 0);
  ASSERT_EQ(send(second, std::string(40, '2').data(), 40, MSG_NOSIGNAL), 40);
  auto frames = sim.WaitForFrames(2);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].row1, std::string(20, '2'));

  // The loader answers over TCP as well.
  ASSERT_EQ(send(second, Restart().data(), 40, MSG_NOSIGNAL), 40);
  ASSERT_TRUE(sim.WaitForLog("loader started"));
  ASSERT_EQ(send(second, "S", 1, MSG_NOSIGNAL), 1);
  EXPECT_EQ(testing_support::ReadSocket(second, 7, 2000), "VCDLDR1");
  close(first);
  close(second);
}

}  // namespace
