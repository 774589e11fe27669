// The link library against converters that misbehave, played by the test on loopback: one
// that speaks Telnet from its first byte, floods of option requests and data from a
// converter that never reads, and data that nobody reads.
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/loopback_listener.h"
#include "tests/support/stalled_peers.h"
#include "tests/zetlc/byte_string.h"
#include "zetlc/tcp_link.h"
#include "zetlc/telnet.h"
#include "zetlc/zetlc.h"

namespace {

using namespace telnet;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing_support::NonReadingConverter;
using zetlc_test::Bytes;

const std::string kOffer =
    Negotiation(kWill, kOptionComPort) + Negotiation(kWill, kOptionBinary) + Negotiation(kDo, kOptionBinary);
const std::string kAgree =
    Negotiation(kDo, kOptionComPort) + Negotiation(kDo, kOptionBinary) + Negotiation(kWill, kOptionBinary);

void SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Reads up to and including the next IAC SE.
std::string ReadThroughSubnegotiation(NonReadingConverter& converter) {
  std::string got;
  while (got.size() < 2 || got.compare(got.size() - 2, 2, Bytes({kIac, kSe})) != 0) {
    const std::string b = converter.Read(1);
    if (b.empty()) break;
    got += b;
  }
  return got;
}

size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + needle.size())) ++n;
  return n;
}

// Sends `pattern` over and over without ever reading, until stopped.
class Flood {
 public:
  Flood(int fd, const std::string& pattern) : thread_([this, fd, pattern] { Run(fd, pattern); }) {}
  ~Flood() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run(int fd, const std::string& pattern) {
    std::string block;
    while (block.size() < 4096) block += pattern;  // whole patterns, so a cycle keeps them whole
    size_t at = 0;
    while (!stop_) {
      const ssize_t n = send(fd, block.data() + at, block.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        at = (at + static_cast<size_t>(n)) % block.size();
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 10);
      } else {
        return;
      }
    }
  }

  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A link that has agreed RFC 2217 with a converter that reads no more after that; the
// converter then sends `then` on a thread of its own, however long that takes.
struct AgreedLink {
  NonReadingConverter converter;
  std::unique_ptr<zetlc::Link> link;
  zetlc::TcpLink* tcp = nullptr;
  int peer = -1;
  std::thread talk;

  explicit AgreedLink(const std::string& then = "") {
    EXPECT_EQ(zetlc::TcpLink::Connect("127.0.0.1", converter.Port(), link), ZETLC_OK);
    tcp = static_cast<zetlc::TcpLink*>(link.get());
    EXPECT_TRUE(converter.Accept());
    peer = converter.Socket();
    std::thread agree([this] {
      converter.Read(kOffer.size());
      SendAll(peer, kAgree);
      ReadThroughSubnegotiation(converter);
      SendAll(peer, ComPortCommand(101, BigEndian32(115200)));
    });
    EXPECT_EQ(link->SetBitRate(115200), ZETLC_OK);
    agree.join();
    EXPECT_TRUE(tcp->ComPortAgreed());
    if (!then.empty()) talk = std::thread([this, then] { SendAll(peer, then); });
  }
  ~AgreedLink() {
    if (talk.joinable()) talk.join();
  }
};

template <typename Call>
milliseconds Timed(Call call) {
  const auto start = Clock::now();
  call();
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

std::string ReceiveAll(void* link, size_t count, int timeoutMs = 2000) {
  std::string out;
  const auto deadline = Clock::now() + milliseconds(timeoutMs);
  while (out.size() < count && Clock::now() < deadline) {
    uint8_t buffer[1000];
    int32_t n = 0;
    if (r1(link, buffer, sizeof buffer, &n) == ZETLC_OK) out.append(reinterpret_cast<char*>(buffer), n);
    std::this_thread::sleep_for(milliseconds(5));
  }
  return out;
}

TEST(ZetlcHostileConverter, TelnetFromTheFirstByteIsDecodedFromTheFirstByte) {
  NonReadingConverter converter;
  void* link = nullptr;
  ASSERT_EQ(cr1(&link), ZETLC_OK);
  ASSERT_EQ(olp1(link, "127.0.0.1", converter.Port()), ZETLC_OK);
  ASSERT_TRUE(converter.Accept());
  const int peer = converter.Socket();
  // As the client connects: the converter's own requests, then a display byte 0xFF,
  // escaped as a Telnet server escapes its data from the start.
  SendAll(peer, Negotiation(kWill, kOptionEcho) + Negotiation(kWill, kOptionSuppressGoAhead) +
                    Negotiation(kDo, kOptionBinary) + Bytes({0xFF, 0xFF, 'A'}));
  std::string offer, command;
  std::thread answer([&] {
    offer = converter.Read(kOffer.size());
    SendAll(peer, Negotiation(kDo, kOptionComPort) + Negotiation(kWill, kOptionBinary));
    command = ReadThroughSubnegotiation(converter);
    SendAll(peer, ComPortCommand(101, BigEndian32(115200)) + "\r");
  });
  EXPECT_EQ(sbr1(link, 115200), ZETLC_OK);
  answer.join();
  EXPECT_EQ(offer, kOffer);
  EXPECT_EQ(command, Negotiation(kDont, kOptionEcho) + Negotiation(kDont, kOptionSuppressGoAhead) +
                         ComPortCommand(comport::kSetBaudRate, BigEndian32(115200)))
      << "its requests are refused, in order, before the setting";
  EXPECT_EQ(ReceiveAll(link, 3), Bytes({0xFF, 'A', '\r'})) << "nothing of the negotiation in the data";
  EXPECT_EQ(ReceiveAll(link, 1, 100), "");
  // Binary agreed both ways: CR and 0xFF go as binary Telnet data.
  int32_t sent = 0;
  EXPECT_EQ(s1(link, reinterpret_cast<const uint8_t*>("\r\xFF"), 2, &sent), ZETLC_OK);
  EXPECT_EQ(converter.Read(3), Bytes({'\r', 0xFF, 0xFF}));
  dl1(&link);
}

// After agreeing, the converter floods and never reads again: no call may stall, the link
// holds a bounded amount, and each refusal goes out once.
TEST(ZetlcHostileConverter, FloodsNeverStallACallNorGrowTheLink) {
  struct Case {
    const char* name;
    std::string start;    // sent once before the flood
    std::string pattern;  // then sent over and over
  } cases[] = {
      {"a refused option asked for again and again", "", Negotiation(kDo, kOptionEcho)},
      {"an accepted option switched off and on again and again", "",
       Negotiation(kDont, kOptionBinary) + Negotiation(kDo, kOptionBinary)},
      {"a subnegotiation that never ends", Bytes({kIac, kSb, kOptionComPort}), "x"},
      {"data that nobody reads", "", Bytes({0xFF, 0xFF}) + "data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AgreedLink agreed;
    auto& link = agreed.link;
    SendAll(agreed.peer, c.start);
    Flood flood(agreed.peer, c.pattern);
    std::this_thread::sleep_for(milliseconds(100));
    int32_t result = -1;
    EXPECT_LT(Timed([&] { result = link->SetBitRate(9600); }), milliseconds(1800));
    EXPECT_EQ(result, ZETLC_TIMED_OUT) << "the answer never comes";
    for (int i = 0; i < 5; ++i) {
      uint8_t buffer[1000];
      int32_t n = 0;
      EXPECT_LT(Timed([&] { link->Receive(buffer, sizeof buffer, n); }), milliseconds(300)) << "r1 never waits";
    }
    EXPECT_LE(agreed.tcp->HeldBytes(), zetlc::kReceiveCap + zetlc::kAnswerQueueCap + 8192);
    int32_t sent = 0;
    EXPECT_LT(Timed([&] { link->Send(reinterpret_cast<const uint8_t*>("end"), 3, sent); }), milliseconds(1300));
    flood.Stop();
    if (c.pattern == Negotiation(kDo, kOptionEcho)) {
      const std::string wire = agreed.converter.Drain();
      EXPECT_EQ(Count(wire, Negotiation(kWont, kOptionEcho)), 1u) << "refused once, not once per request";
    }
  }
}

TEST(ZetlcHostileConverter, DataNobodyReadsIsHeldBackNotLost) {
  std::string data;
  for (int i = 0; i < 4096; ++i)
    for (int b = 0; b < 256; ++b) data += static_cast<char>(b ^ (i & 0xFF));
  AgreedLink agreed(EncodeData(data, true));  // 1 MiB; the converter blocks while the link holds back
  std::this_thread::sleep_for(milliseconds(200));
  uint8_t buffer[4096];
  int32_t n = 0;
  for (int i = 0; i < 40; ++i) agreed.link->Receive(buffer, 0, n);  // takes in, reads nothing
  EXPECT_LE(agreed.tcp->HeldBytes(), zetlc::kReceiveCap + 8192);
  std::string got;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (got.size() < data.size() && Clock::now() < deadline) {
    ASSERT_EQ(agreed.link->Receive(buffer, sizeof buffer, n), ZETLC_OK);
    got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
  }
  EXPECT_TRUE(got == data) << "received " << got.size() << " of " << data.size() << " bytes";
}

}  // namespace
