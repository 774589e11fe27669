// The link library's eight functions, called as the tool calls them: on pseudo-terminals
// as serial ports and on loopback sockets as converters.
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/zetlc/byte_string.h"

#include "tests/support/loopback_listener.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"
#include "zetlc/telnet.h"
#include "zetlc/zetlc.h"

namespace {

using testing_support::LoopbackListener;
using testing_support::PseudoTerminal;
using testing_support::ReadSocket;

using zetlc_test::Bytes;

// One handle for the length of a test.
class Handle {
 public:
  Handle() { EXPECT_EQ(cr1(&h_), ZETLC_OK); }
  ~Handle() {
    if (h_) dl1(&h_);
  }
  void* get() const { return h_; }
  void** address() { return &h_; }

  int32_t Send(const std::string& bytes, int32_t* sent = nullptr) {
    int32_t n = -1;
    const int32_t r = s1(h_, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), &n);
    if (sent) *sent = n;
    return r;
  }
  // One r1 call.
  std::string ReceiveOnce(int32_t capacity = 1000, int32_t* result = nullptr) {
    std::string buffer(static_cast<size_t>(capacity), '\0');
    int32_t n = -1;
    const int32_t r = r1(h_, reinterpret_cast<uint8_t*>(buffer.data()), capacity, &n);
    if (result) *result = r;
    buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buffer;
  }
  // Polls until `count` bytes are in or the time is up.
  std::string Receive(size_t count, int timeoutMs = 2000) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
      out += ReceiveOnce();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return out;
  }

 private:
  void* h_ = nullptr;
};

TEST(ZetlcLibrary, ShowsExactlyTheEightFunctions) {
  const auto nm = testing_support::RunProgram("/usr/bin/nm", {"-D", "--defined-only", testing_support::BinDir() + "/libzetlc.so"});
  ASSERT_EQ(nm.exitCode, 0) << nm.err;
  std::set<std::string> names;
  std::istringstream lines(nm.out);
  std::string address, type, name;
  while (lines >> address >> type >> name) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"cr1", "dl1", "ocp1", "olp1", "s1", "r1", "sbr1", "spa1"}));
}

TEST(ZetlcArguments, BadHandlesAndPointersGiveResultsNotCrashes) {
  uint8_t buffer[4] = {};
  int32_t count = 7;
  int local = 0;
  void* stale = nullptr;
  ASSERT_EQ(cr1(&stale), ZETLC_OK);
  void* copy = stale;
  EXPECT_EQ(dl1(&stale), ZETLC_OK);
  EXPECT_EQ(stale, nullptr) << "dl1 clears the variable";

  for (void* bad : {static_cast<void*>(nullptr), static_cast<void*>(&local), copy}) {
    SCOPED_TRACE(bad == copy ? "destroyed handle" : bad ? "stray pointer" : "null handle");
    EXPECT_EQ(ocp1(bad, "/dev/null"), ZETLC_BAD_HANDLE);
    EXPECT_EQ(olp1(bad, "127.0.0.1", 1), ZETLC_BAD_HANDLE);
    count = 7;
    EXPECT_EQ(s1(bad, buffer, 1, &count), ZETLC_BAD_HANDLE);
    EXPECT_EQ(count, 0);
    count = 7;
    EXPECT_EQ(r1(bad, buffer, 4, &count), ZETLC_BAD_HANDLE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sbr1(bad, 9600), ZETLC_BAD_HANDLE);
    EXPECT_EQ(spa1(bad, 0), ZETLC_BAD_HANDLE);
    void* again = bad;
    EXPECT_EQ(dl1(&again), ZETLC_BAD_HANDLE);
  }
  EXPECT_EQ(cr1(nullptr), ZETLC_BAD_ARGUMENT);
  EXPECT_EQ(dl1(nullptr), ZETLC_BAD_ARGUMENT);

  Handle h;
  EXPECT_NE(h.get(), copy) << "a handle is never given out twice";
  struct Case {
    const char* name;
    int32_t result;
    int32_t expected;
  } cases[] = {
      {"s1 without a link", s1(h.get(), buffer, 1, &count), ZETLC_NOT_OPEN},
      {"r1 without a link", r1(h.get(), buffer, 4, &count), ZETLC_NOT_OPEN},
      {"sbr1 without a link", sbr1(h.get(), 9600), ZETLC_NOT_OPEN},
      {"s1 null counter", s1(h.get(), buffer, 1, nullptr), ZETLC_BAD_ARGUMENT},
      {"s1 negative count", s1(h.get(), buffer, -1, &count), ZETLC_BAD_ARGUMENT},
      {"s1 null bytes", s1(h.get(), nullptr, 1, &count), ZETLC_BAD_ARGUMENT},
      {"r1 null counter", r1(h.get(), buffer, 4, nullptr), ZETLC_BAD_ARGUMENT},
      {"r1 negative capacity", r1(h.get(), buffer, -5, &count), ZETLC_BAD_ARGUMENT},
      {"r1 null buffer", r1(h.get(), nullptr, 4, &count), ZETLC_BAD_ARGUMENT},
      {"sbr1 zero", sbr1(h.get(), 0), ZETLC_BAD_ARGUMENT},
      {"sbr1 negative", sbr1(h.get(), -9600), ZETLC_BAD_ARGUMENT},
      {"spa1 negative", spa1(h.get(), -1), ZETLC_BAD_ARGUMENT},
      {"spa1 above space", spa1(h.get(), 5), ZETLC_BAD_ARGUMENT},
      {"ocp1 null name", ocp1(h.get(), nullptr), ZETLC_BAD_ARGUMENT},
      {"olp1 null host", olp1(h.get(), nullptr, 20108), ZETLC_BAD_ARGUMENT},
      {"olp1 port 0", olp1(h.get(), "127.0.0.1", 0), ZETLC_BAD_ARGUMENT},
      {"olp1 port 65536", olp1(h.get(), "127.0.0.1", 65536), ZETLC_BAD_ARGUMENT},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(ZetlcSerial, OpensAsTheToolNamesIt8N1WithoutFlowControl) {
  PseudoTerminal pty;
  for (const std::string& name : {pty.SlavePath(), "\\\\.\\" + pty.SlavePath()}) {
    SCOPED_TRACE(name);
    Handle h;
    ASSERT_EQ(ocp1(h.get(), name.c_str()), ZETLC_OK);
    const termios tio = pty.LineSettings();
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));
  }
}

TEST(ZetlcSerial, BytesGoBothWaysUnchangedAndReadsReturnAtOnce) {
  PseudoTerminal pty;
  Handle h;
  ASSERT_EQ(ocp1(h.get(), pty.SlavePath().c_str()), ZETLC_OK);

  int32_t result = -1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(h.ReceiveOnce(1000, &result), "");
  EXPECT_EQ(result, ZETLC_OK) << "nothing arrived is not a failure";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "r1 must not wait";

  const std::string loaderBytes = Bytes({0xBB, 0x00, 0x40, 0x46, 0xFF, 0x0D, 0x0A, 0x11, 0x13, 0x00, 0xFF});
  int32_t sent = -1;
  EXPECT_EQ(h.Send(loaderBytes, &sent), ZETLC_OK);
  EXPECT_EQ(sent, static_cast<int32_t>(loaderBytes.size()));
  EXPECT_EQ(pty.Read(loaderBytes.size()), loaderBytes);
  EXPECT_EQ(h.Send("", &sent), ZETLC_OK);
  EXPECT_EQ(sent, 0);

  pty.Write(loaderBytes);
  EXPECT_EQ(h.Receive(loaderBytes.size()), loaderBytes);

  // A small buffer takes part of what waits; the rest comes with the next read.
  pty.Write("ABCDEFG");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(h.ReceiveOnce(3), "ABC");
  EXPECT_EQ(h.Receive(4), "DEFG");
}

TEST(ZetlcSerial, SpeedAndParityReachTheLine) {
  PseudoTerminal pty;
  Handle h;
  ASSERT_EQ(ocp1(h.get(), pty.SlavePath().c_str()), ZETLC_OK);
  EXPECT_EQ(sbr1(h.get(), 115200), ZETLC_OK);
  EXPECT_EQ(cfgetospeed(&static_cast<const termios&>(pty.LineSettings())), static_cast<speed_t>(B115200));
  EXPECT_EQ(sbr1(h.get(), 4800), ZETLC_OK);
  EXPECT_EQ(cfgetospeed(&static_cast<const termios&>(pty.LineSettings())), static_cast<speed_t>(B4800));

  // A pseudo-terminal has no parity: the setting is refused and the line stays as it was.
  EXPECT_EQ(spa1(h.get(), 2), ZETLC_REFUSED);
  termios tio = pty.LineSettings();
  EXPECT_FALSE(tio.c_cflag & PARENB);
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B4800));
  EXPECT_EQ(spa1(h.get(), 0), ZETLC_OK);
  int32_t sent = -1;
  EXPECT_EQ(h.Send("ok", &sent), ZETLC_OK) << "the link stays usable";
  EXPECT_EQ(pty.Read(2), "ok");
}

TEST(ZetlcSerial, OpeningFailsForWhatIsNoFreeSerialPort) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.File("plain.txt"), "x");
  PseudoTerminal pty;
  Handle holder;
  ASSERT_EQ(ocp1(holder.get(), pty.SlavePath().c_str()), ZETLC_OK);

  Handle h;
  EXPECT_EQ(ocp1(h.get(), dir.File("missing").c_str()), ZETLC_OPEN_FAILED);
  EXPECT_EQ(ocp1(h.get(), dir.File("plain.txt").c_str()), ZETLC_OPEN_FAILED);
  EXPECT_EQ(ocp1(h.get(), pty.SlavePath().c_str()), ZETLC_OPEN_FAILED) << "held by another link";
  int32_t sent = -1;
  EXPECT_EQ(h.Send("x", &sent), ZETLC_NOT_OPEN) << "a failed opening leaves no link";

  // Opening another port on the holder closes the first: now it can be had.
  PseudoTerminal other;
  ASSERT_EQ(ocp1(holder.get(), other.SlavePath().c_str()), ZETLC_OK);
  EXPECT_EQ(ocp1(h.get(), pty.SlavePath().c_str()), ZETLC_OK);
  // And dl1 closes too.
  Handle third;
  EXPECT_EQ(ocp1(third.get(), other.SlavePath().c_str()), ZETLC_OPEN_FAILED);
  ASSERT_EQ(dl1(holder.address()), ZETLC_OK);
  EXPECT_EQ(ocp1(third.get(), other.SlavePath().c_str()), ZETLC_OK);
}

TEST(ZetlcTcp, APlainLinkCarriesBytesUnchanged) {
  LoopbackListener listener;
  Handle h;
  ASSERT_EQ(olp1(h.get(), "127.0.0.1", listener.Port()), ZETLC_OK);
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  const std::string bytes = Bytes({0xFF, 0xFB, 0x2C, 0x0D, 0x00, 0xFF, 0xFF, 0xCF});
  EXPECT_EQ(h.Send(bytes), ZETLC_OK);
  EXPECT_EQ(ReadSocket(peer, bytes.size()), bytes);
  ASSERT_EQ(send(peer, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  EXPECT_EQ(h.Receive(bytes.size()), bytes);

  // The peer goes: what it sent is still read, then the link reports the loss.
  ASSERT_EQ(send(peer, "end", 3, 0), 3);
  close(peer);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int32_t result = -1;
  EXPECT_EQ(h.ReceiveOnce(1000, &result), "end");
  EXPECT_EQ(result, ZETLC_OK);
  h.ReceiveOnce(1000, &result);
  EXPECT_EQ(result, ZETLC_IO_FAILED);
}

TEST(ZetlcTcp, ConnectionFailures) {
  Handle h;
  EXPECT_EQ(olp1(h.get(), "127.0.0.1", testing_support::RefusedPort()), ZETLC_NOT_CONNECTED);
  EXPECT_EQ(olp1(h.get(), "", 20108), ZETLC_UNKNOWN_HOST);
  int32_t sent = -1;
  EXPECT_EQ(h.Send("x", &sent), ZETLC_NOT_OPEN);
  // Host names resolve from the hosts file, as in the driver.
  LoopbackListener listener;
  EXPECT_EQ(olp1(h.get(), "localhost", listener.Port()), ZETLC_OK);
}

TEST(ZetlcTcp, AConverterThatDoesNotNegotiateStaysPlain) {
  LoopbackListener listener;
  Handle h;
  ASSERT_EQ(olp1(h.get(), "127.0.0.1", listener.Port()), ZETLC_OK);
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  // The display talks while the library waits for an answer that never comes.
  std::thread display([peer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    send(peer, "\xFF\r", 2, 0);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(sbr1(h.get(), 115200), ZETLC_UNSUPPORTED);
  const auto waited = std::chrono::steady_clock::now() - start;
  display.join();
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LT(waited, std::chrono::milliseconds(2500));
  using namespace telnet;
  EXPECT_EQ(ReadSocket(peer, 9, 500), Negotiation(kWill, kOptionComPort) + Negotiation(kWill, kOptionBinary) +
                                          Negotiation(kDo, kOptionBinary));
  EXPECT_EQ(h.Receive(2), "\xFF\r") << "bytes that came meanwhile are the display's";
  // Still plain: no doubling, and no second offer.
  EXPECT_EQ(spa1(h.get(), 0), ZETLC_UNSUPPORTED);
  EXPECT_EQ(h.Send("\xFF"), ZETLC_OK);
  EXPECT_EQ(ReadSocket(peer, 2, 300), "\xFF");
  close(peer);
}

// A converter played by the test behind a fresh link.
struct ScriptedConverter {
  LoopbackListener listener;
  Handle link;
  int peer = -1;
  std::string offer;    // what the link offered
  std::string command;  // the first COM-PORT command it sent

  ScriptedConverter() {
    EXPECT_EQ(olp1(link.get(), "127.0.0.1", listener.Port()), ZETLC_OK);
    peer = listener.Accept();
  }
  ~ScriptedConverter() {
    if (peer >= 0) close(peer);
  }

  // Runs `setting` while the converter answers the offer with `answers` and, unless
  // `reply` is empty, the first COM-PORT command with `reply`.
  int32_t Answer(const std::string& answers, const std::string& reply, int32_t (*setting)(void*, int32_t),
                 int32_t value) {
    std::thread converter([&] {
      offer = ReadSocket(peer, 9);
      send(peer, answers.data(), answers.size(), 0);
      if (reply.empty()) return;
      while (command.size() < 2 || command.compare(command.size() - 2, 2, "\xFF\xF0") != 0) {
        const std::string b = ReadSocket(peer, 1);
        if (b.empty()) return;
        command += b;
      }
      send(peer, reply.data(), reply.size(), 0);
    });
    const int32_t result = setting(link.get(), value);
    converter.join();
    return result;
  }
};

TEST(ZetlcTcp, Rfc2217SpeedIsSetAndAnswered) {
  using namespace telnet;
  const std::string agree =
      Negotiation(kDo, kOptionComPort) + Negotiation(kDo, kOptionBinary) + Negotiation(kWill, kOptionBinary);
  struct Case {
    const char* name;
    int32_t rate;
    std::string reply;
    int32_t expected;
  } cases[] = {
      {"agreed", 115200, ComPortCommand(101, BigEndian32(115200)), ZETLC_OK},
      {"speed with 0xFF bytes", 0x0100FF, ComPortCommand(101, BigEndian32(0x0100FF)), ZETLC_OK},
      {"converter keeps another speed", 115200, ComPortCommand(101, BigEndian32(9600)), ZETLC_REFUSED},
      {"converter never answers", 115200, "", ZETLC_TIMED_OUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConverter converter;
    EXPECT_EQ(converter.Answer(agree, c.reply, sbr1, c.rate), c.expected);
    if (!c.reply.empty()) {
      EXPECT_EQ(converter.command, ComPortCommand(comport::kSetBaudRate, BigEndian32(c.rate)));
    }
  }
}

TEST(ZetlcTcp, NegotiatedLinkDoublesFfAndFollowsTheBinaryAnswer) {
  using namespace telnet;
  // The converter takes COM-PORT-OPTION but not binary: CR must then travel as CR NUL.
  ScriptedConverter converter;
  const std::string answers =
      Negotiation(kDo, kOptionComPort) + Negotiation(kDont, kOptionBinary) + Negotiation(kWont, kOptionBinary);
  EXPECT_EQ(converter.Answer(answers, ComPortCommand(103, Bytes({1})), spa1, 0), ZETLC_OK);
  EXPECT_EQ(converter.command, ComPortCommand(comport::kSetParity, Bytes({1}))) << "parity none is 1, not 0";

  EXPECT_EQ(converter.link.Send(Bytes({0xFF, 0x0D, 0x41})), ZETLC_OK);
  EXPECT_EQ(ReadSocket(converter.peer, 5), Bytes({0xFF, 0xFF, 0x0D, 0x00, 0x41}));
  const std::string fromConverter = Bytes({0xFF, 0xFF, 0x0D, 0x00, 0xFF, 0xF1, 0x42});  // with a NOP
  send(converter.peer, fromConverter.data(), fromConverter.size(), 0);
  EXPECT_EQ(converter.link.Receive(3), Bytes({0xFF, 0x0D, 0x42}));
}

TEST(ZetlcTcp, AConverterRefusingComPortStillSpeaksTelnet) {
  using namespace telnet;
  ScriptedConverter converter;
  const std::string answers = Negotiation(kDont, kOptionComPort) + Negotiation(kDo, kOptionBinary) +
                              Negotiation(kWill, kOptionBinary) + Negotiation(kDo, 24);
  EXPECT_EQ(converter.Answer(answers, "", sbr1, 115200), ZETLC_UNSUPPORTED);
  // The unknown option is refused; data 0xFF is doubled for a Telnet peer.
  EXPECT_EQ(ReadSocket(converter.peer, 3, 500), Negotiation(kWont, 24));
  EXPECT_EQ(converter.link.Send(Bytes({0xFF, 0x0D})), ZETLC_OK);
  EXPECT_EQ(ReadSocket(converter.peer, 3), Bytes({0xFF, 0xFF, 0x0D}));
}

}  // namespace
