// converter-sim as the link library's peer, and as the driver's: a serial device behind it
// played by the test (a pseudo-terminal's master end), or the display inside it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/display_sim_process.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/standin_process.h"
#include "tests/support/temp_dir.h"
#include "tests/zetlc/byte_string.h"
#include "zetlc/zetlc.h"

namespace {

using testing_support::PseudoTerminal;
using testing_support::ReadSocket;
using testing_support::StandInProcess;
using zetlc_test::Bytes;

int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

speed_t Speed(const PseudoTerminal& pty) {
  const termios tio = pty.LineSettings();
  return cfgetospeed(&tio);
}

// Polls r1 until `count` bytes are in.
std::string Receive(void* link, size_t count, int timeoutMs = 2000) {
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
    uint8_t buffer[256];
    int32_t n = 0;
    if (r1(link, buffer, sizeof buffer, &n) == ZETLC_OK) out.append(reinterpret_cast<char*>(buffer), n);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return out;
}

int32_t Send(void* link, const std::string& bytes) {
  int32_t sent = 0;
  return s1(link, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), &sent);
}

class ConverterOnPty : public ::testing::Test {
 protected:
  PseudoTerminal display;
  StandInProcess converter{"converter-sim", {"--port", "0", "--baud", "4800", "--serial", display.SlavePath()}};
};

TEST_F(ConverterOnPty, APlainClientIsBridgedByteForByte) {
  ASSERT_TRUE(converter.Started());
  EXPECT_EQ(Speed(display), static_cast<speed_t>(B4800));
  const int client = ConnectLoopback(converter.Port());
  ASSERT_GE(client, 0);
  // A driver's frame in windows-1251 with "я" (0xFF), even followed by what looks like a
  // Telnet verb: all of it is text.
  const std::string frame = Bytes({0xD1, 0xFB, 0xF0, 0x20, 0xFF, 0x20, 0xFF, 0xFB, 0x20, 0x0D, 0x00});
  ASSERT_EQ(send(client, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
  EXPECT_EQ(display.Read(frame.size()), frame);
  display.Write(Bytes({0xFF, 0x0D, 0xFF}));
  EXPECT_EQ(ReadSocket(client, 3), Bytes({0xFF, 0x0D, 0xFF}));
  EXPECT_EQ(Speed(display), static_cast<speed_t>(B4800));
  close(client);
}

TEST_F(ConverterOnPty, TheLinkLibrarySetsTheSerialSideForItsSession) {
  ASSERT_TRUE(converter.Started());
  void* link = nullptr;
  ASSERT_EQ(cr1(&link), ZETLC_OK);
  ASSERT_EQ(olp1(link, "127.0.0.1", converter.Port()), ZETLC_OK);
  EXPECT_EQ(sbr1(link, 115200), ZETLC_OK);
  EXPECT_EQ(Speed(display), static_cast<speed_t>(B115200));
  EXPECT_EQ(spa1(link, 0), ZETLC_OK);

  // Every byte value both ways, 0xFF and CR included.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Send(link, all), ZETLC_OK);
  EXPECT_EQ(display.Read(all.size()), all);
  display.Write(all);
  EXPECT_EQ(Receive(link, all.size()), all);

  // The session ends: the converter's own speed comes back for the next client.
  ASSERT_EQ(dl1(&link), ZETLC_OK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (Speed(display) != B4800 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Speed(display), static_cast<speed_t>(B4800));
}

// As many RFC 2217 servers do, the converter asks for its options the moment the link
// connects; none of that may reach what r1 gives.
TEST(ConverterSpeakingTelnetFirst, TheLinkLibrarySetsItAndReadsOnlyTheDisplaysBytes) {
  PseudoTerminal display;
  testing_support::TempDir dir;
  StandInProcess converter{"converter-sim", {"--port", "0", "--baud", "4800", "--serial", display.SlavePath(),
                                             "--telnet-first", "--log", dir.File("converter.log")}};
  ASSERT_TRUE(converter.Started());
  void* link = nullptr;
  ASSERT_EQ(cr1(&link), ZETLC_OK);
  ASSERT_EQ(olp1(link, "127.0.0.1", converter.Port()), ZETLC_OK);
  // The display talks before the link has said anything (once the converter has taken the
  // connection; before, it has no one to pass the bytes to): escaped from the first byte.
  ASSERT_TRUE(testing_support::WaitForFileText(dir.File("converter.log"), "client connected"));
  display.Write(Bytes({0xFF, 'A'}));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(sbr1(link, 115200), ZETLC_OK);
  EXPECT_EQ(Speed(display), static_cast<speed_t>(B115200));
  EXPECT_EQ(spa1(link, 0), ZETLC_OK);
  display.Write("\r");
  EXPECT_EQ(Receive(link, 3), Bytes({0xFF, 'A', '\r'}));
  EXPECT_EQ(Receive(link, 1, 200), "") << "nothing of the negotiation";

  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Send(link, all), ZETLC_OK);
  EXPECT_EQ(display.Read(all.size()), all) << "no echo, no CR NUL, 0xFF undoubled";
  display.Write(all);
  EXPECT_EQ(Receive(link, all.size()), all);
  dl1(&link);
}

TEST(ConverterWithItsDisplay, ShowsTheDriversFrames) {
  testing_support::TempDir dir;
  const std::string log = dir.File("converter.log");
  StandInProcess converter{"converter-sim", {"--port", "0", "--baud", "9600", "--log", log}};
  ASSERT_TRUE(converter.Started());
  const int client = ConnectLoopback(converter.Port());
  ASSERT_GE(client, 0);
  const std::string frame = "   Hello display    " + Bytes({0xFF, 0xE0}) + std::string(18, ' ');
  ASSERT_EQ(send(client, frame.data(), frame.size(), 0), 40);
  ASSERT_TRUE(testing_support::WaitForFileText(log, "frame |"));
  const auto frames = testing_support::ParseDisplayLog(testing_support::ReadFile(log));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].row1, "   Hello display    ");
  EXPECT_EQ(frames[0].row2, "яа                  ");
  close(client);
}

}  // namespace
