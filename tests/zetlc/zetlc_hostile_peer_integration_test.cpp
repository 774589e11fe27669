// The link library's eight functions driven at random against a hostile converter on
// loopback: random Telnet sequences, floods of option requests, partial negotiation, wrong
// or cut answers, a peer that never reads, one that hangs up. Every call must come back
// within its bound with a result the library documents, and the process must stay small.
// The seed is printed always; ZETLC_HOSTILE_SEED=<number> runs the same sequence again.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "zetlc/telnet.h"
#include "zetlc/zetlc.h"

namespace {

using namespace telnet;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint64_t kDefaultSeed = 20161;
constexpr int kMaxRounds = 60;
constexpr auto kTestBudget = std::chrono::seconds(20);  // no new round after this
constexpr long kMemoryLimitKiB = 64 * 1024;
constexpr int kParityCodes = 5;  // 0 none to 4 space
// Scheduling on a busy machine (and sanitizers) on top of each call's own bound.
constexpr milliseconds kSlack{800};
// A call still running this long after its bound has hung: the test stops there.
constexpr milliseconds kHang{10000};

uint64_t Seed() {
  const char* text = std::getenv("ZETLC_HOSTILE_SEED");
  return text && *text ? std::strtoull(text, nullptr, 10) : kDefaultSeed;
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// Under the sanitizer, freed memory waits in its quarantine, so resident memory says
// little about the library: the live heap is measured instead.
const char kMemoryKind[] = "live heap";
long MemoryKiB() { return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024); }
#else
const char kMemoryKind[] = "resident";
long MemoryKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    long value = 0;
    if (key == "VmRSS:" && status >> value) return value;
    status.ignore(1 << 12, '\n');
  }
  return -1;
}
#endif

// Ends the test with the seed when a call hangs, instead of letting it run for minutes.
class Watchdog {
 public:
  explicit Watchdog(uint64_t seed) : seed_(seed), thread_([this] { Run(); }) {}
  ~Watchdog() {
    done_ = true;
    thread_.join();
  }
  void Begin(const char* call, milliseconds bound) {
    call_ = call;
    deadline_ = (Clock::now() + bound + kHang).time_since_epoch().count();
  }
  void End() { deadline_ = 0; }

 private:
  void Run() {
    while (!done_) {
      const auto deadline = deadline_.load();
      if (deadline != 0 && Clock::now().time_since_epoch().count() > deadline) {
        std::fprintf(stderr, "seed %llu: %s has not returned long after its bound\n",
                     static_cast<unsigned long long>(seed_), call_.load());
        std::abort();
      }
      std::this_thread::sleep_for(milliseconds(50));
    }
  }
  uint64_t seed_;
  std::atomic<bool> done_{false};
  std::atomic<const char*> call_{""};
  std::atomic<Clock::rep> deadline_{0};
  std::thread thread_;
};

enum class Behaviour { Silent, NeverReads, Garbage, Floods, AgreesPartly, TelnetFirst, HangsUp, kCount };

const char* Name(Behaviour b) {
  switch (b) {
    case Behaviour::Silent: return "silent";
    case Behaviour::NeverReads: return "never reads";
    case Behaviour::Garbage: return "random Telnet";
    case Behaviour::Floods: return "floods option requests";
    case Behaviour::AgreesPartly: return "agrees partly";
    case Behaviour::TelnetFirst: return "Telnet from the first byte";
    case Behaviour::HangsUp: return "hangs up";
    case Behaviour::kCount: break;
  }
  return "?";
}

// How a converter misbehaves in one round.
struct Plan {
  Behaviour behaviour = Behaviour::Silent;
  int answers = 0;    // bit per answer to the offer it gives: COM-PORT, binary ours, binary its
  int replies = 0;    // 0 the value asked, 1 another value, 2 none, 3 a reply cut short
  bool garbage = false;  // random Telnet between everything else
  std::string flood;  // sent over and over
  int hangUpMs = -1;
  bool reset = false;  // hang up with a reset instead of a close
  uint64_t seed = 0;

  // A flooding converter reads only until it has answered the offer, if it answers at all.
  bool ReadsAtFirst() const {
    return behaviour != Behaviour::NeverReads && !(behaviour == Behaviour::Floods && answers == 0);
  }
};

std::string Bytes2(uint8_t a, uint8_t b) { return {static_cast<char>(a), static_cast<char>(b)}; }

uint8_t AnyOption(std::mt19937_64& rng) {
  static const uint8_t usual[] = {kOptionBinary, kOptionEcho, kOptionSuppressGoAhead, kOptionComPort, 24, 31};
  return rng() % 3 ? usual[rng() % std::size(usual)] : static_cast<uint8_t>(rng());
}

// Bytes a broken or hostile converter might send: data, escapes, negotiations,
// subnegotiations (some never ended), lone IACs, CR NUL.
std::string RandomTelnet(std::mt19937_64& rng, size_t size) {
  static const uint8_t verbs[] = {kWill, kWont, kDo, kDont};
  std::string out;
  while (out.size() < size) {
    switch (rng() % 8) {
      case 0: out += std::string(1 + rng() % 16, static_cast<char>(rng())); break;
      case 1: out += Bytes2(kIac, kIac); break;
      case 2: out += Negotiation(verbs[rng() % 4], AnyOption(rng)); break;
      case 3: {
        std::string payload(rng() % 12, '\0');
        for (char& c : payload) c = static_cast<char>(rng());
        std::string sub = Subnegotiation(AnyOption(rng), payload);
        if (rng() % 4 == 0) sub.resize(rng() % sub.size());  // cut short
        out += sub;
        break;
      }
      case 4: out += static_cast<char>(kIac); break;
      case 5: out += std::string("\r\0", 2); break;
      case 6: out += Bytes2(kIac, static_cast<uint8_t>(240 + rng() % 16)); break;
      default: out += "data"; break;
    }
  }
  return out;
}

// Every kind of converter in turn, each with random details.
Plan MakePlan(std::mt19937_64& rng, int round) {
  Plan p;
  p.behaviour = static_cast<Behaviour>(round % static_cast<int>(Behaviour::kCount));
  p.seed = rng();
  p.replies = static_cast<int>(rng() % 4);
  p.garbage = p.behaviour != Behaviour::Silent && rng() % 3 == 0;
  switch (p.behaviour) {
    case Behaviour::Garbage: p.garbage = true; p.answers = rng() % 2 ? 7 : 0; break;
    case Behaviour::Floods: {
      static const uint8_t verbs[] = {kWill, kWont, kDo, kDont};
      p.answers = rng() % 2 ? 7 : 0;
      p.flood = Negotiation(rng() % 2 ? kDo : kWill, AnyOption(rng));  // a request, then perhaps anything
      if (rng() % 2) p.flood += Negotiation(verbs[rng() % 4], AnyOption(rng));
      break;
    }
    case Behaviour::AgreesPartly: p.answers = static_cast<int>(1 + rng() % 6); break;
    case Behaviour::TelnetFirst: p.answers = 7; p.replies = 0; break;
    case Behaviour::HangsUp:
      p.answers = static_cast<int>(rng() % 8);
      p.hangUpMs = static_cast<int>(rng() % 1500);
      p.reset = rng() % 2;
      break;
    default: break;
  }
  return p;
}

// The converter's side of one round, on its own thread.
class HostilePeer {
 public:
  explicit HostilePeer(const Plan& plan) : plan_(plan) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (plan.behaviour == Behaviour::NeverReads || plan.behaviour == Behaviour::Floods) {
      const int small = 4096;  // its bytes back up at once
      setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof sa;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&sa), &length) != 0)
      return;
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~HostilePeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  int Port() const { return port_; }

 private:
  void Run() {
    std::mt19937_64 rng(plan_.seed);
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 4000) <= 0) return;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    const auto start = Clock::now();
    bool reads = plan_.ReadsAtFirst();
    if (plan_.behaviour == Behaviour::TelnetFirst)
      out_ = Negotiation(kWill, kOptionEcho) + Negotiation(kWill, kOptionSuppressGoAhead) +
             Negotiation(kDo, kOptionBinary) + Negotiation(kWill, kOptionBinary);
    while (!stop_) {
      if (plan_.hangUpMs >= 0 && Clock::now() - start > milliseconds(plan_.hangUpMs)) {
        if (plan_.reset) {
          const linger hard{1, 0};
          setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
        break;
      }
      if (reads) Read(fd);
      if (plan_.garbage && rng() % 4 == 0) Queue(RandomTelnet(rng, 1 + rng() % 2048));
      if (!plan_.flood.empty() && (plan_.answers == 0 || answered_)) {
        reads = false;  // from now on it only talks
        while (out_.size() < 16384) out_ += plan_.flood;
      }
      if (plan_.behaviour == Behaviour::TelnetFirst && rng() % 8 == 0) Queue(EncodeData("display", true));
      Flush(fd);
      pollfd p{fd, static_cast<short>((reads ? POLLIN : 0) | (out_.empty() ? 0 : POLLOUT)), 0};
      poll(&p, 1, 5);
    }
    close(fd);
  }

  void Queue(const std::string& bytes) {
    if (out_.size() < 256 * 1024) out_ += bytes;  // a peer of bounded size itself
  }

  void Flush(int fd) {
    if (out_.empty()) return;
    const ssize_t n = send(fd, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) out_.erase(0, static_cast<size_t>(n));
  }

  void Read(int fd) {
    char buffer[16384];
    for (;;) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) return;
      std::vector<Piece> pieces;
      decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), pieces);
      for (const Piece& piece : pieces)
        if (piece.IsCommand()) Answer(piece.command);
    }
  }

  void Answer(const Command& c) {
    if (c.verb == kWill && c.option == kOptionComPort && !answered_) {
      answered_ = true;
      if (plan_.answers & 1) Queue(Negotiation(kDo, kOptionComPort));
      if (plan_.answers & 2) Queue(Negotiation(kDo, kOptionBinary));
      if (plan_.answers & 4) Queue(Negotiation(kWill, kOptionBinary));
      return;
    }
    if (c.verb != kSb || c.option != kOptionComPort || c.payload.empty()) return;
    const uint8_t reply = static_cast<uint8_t>(static_cast<uint8_t>(c.payload[0]) + comport::kServerReply);
    switch (plan_.replies) {
      case 0: Queue(ComPortCommand(reply, c.payload.substr(1))); break;
      case 1: Queue(ComPortCommand(reply, "\x01\x02")); break;
      case 3: Queue(Bytes2(kIac, kSb) + Bytes2(kOptionComPort, reply)); break;
      default: break;
    }
  }

  Plan plan_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  Decoder decoder_;
  bool answered_ = false;
  std::string out_;
};

struct Bound {
  milliseconds limit;
  std::set<int32_t> results;
};

const Bound kOpen{milliseconds(3000), {ZETLC_OK}};
const Bound kSend{milliseconds(1000), {ZETLC_OK, ZETLC_IO_FAILED, ZETLC_TIMED_OUT}};
const Bound kReceive{milliseconds(0), {ZETLC_OK, ZETLC_IO_FAILED}};  // never waits
const Bound kSetting{milliseconds(2000),
                     {ZETLC_OK, ZETLC_IO_FAILED, ZETLC_TIMED_OUT, ZETLC_UNSUPPORTED, ZETLC_REFUSED}};
const Bound kClose{milliseconds(0), {ZETLC_OK}};

TEST(ZetlcHostilePeer, EveryCallReturnsWithinItsBoundAndMemoryStaysSmall) {
  const uint64_t seed = Seed();
  std::printf("random seed %llu (set ZETLC_HOSTILE_SEED to repeat or change it)\n",
              static_cast<unsigned long long>(seed));
  std::fflush(stdout);
  RecordProperty("seed", std::to_string(seed));
  std::mt19937_64 rng(seed);
  Watchdog watchdog(seed);
  const auto testStart = Clock::now();
  int rounds = 0;

  for (; rounds < kMaxRounds && Clock::now() - testStart < kTestBudget; ++rounds) {
    const Plan plan = MakePlan(rng, rounds);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(rounds) + ": converter " +
                 Name(plan.behaviour));
    HostilePeer peer(plan);
    ASSERT_GT(peer.Port(), 0);
    void* link = nullptr;
    ASSERT_EQ(cr1(&link), ZETLC_OK);

    auto check = [&](const char* call, const Bound& bound, auto run) {
      watchdog.Begin(call, bound.limit);
      const auto start = Clock::now();
      const int32_t result = run();
      const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
      watchdog.End();
      EXPECT_LE(took, bound.limit + kSlack) << call;
      EXPECT_TRUE(bound.results.count(result)) << call << " answered " << result;
      return result;
    };
    check("olp1", kOpen, [&] { return olp1(link, "127.0.0.1", peer.Port()); });

    const int calls = 3 + static_cast<int>(rng() % 6);
    // As the upload does, half the rounds set the line first; a flooding converter always
    // gets that far, so that its flood meets every other call.
    const bool settingFirst = plan.behaviour == Behaviour::Floods || rng() % 2 == 0;
    for (int i = 0; i < calls; ++i) {
      const int pick = i == 0 && settingFirst ? 13 : static_cast<int>(rng() % 20);
      if (pick < 8) {
        const int32_t capacity = static_cast<int32_t>(rng() % 5000);
        std::string buffer(static_cast<size_t>(capacity), '\0');
        int32_t received = -1;
        check("r1", kReceive, [&] { return r1(link, reinterpret_cast<uint8_t*>(buffer.data()), capacity, &received); });
        EXPECT_TRUE(received >= 0 && received <= capacity) << "r1 counted " << received;
        std::this_thread::sleep_for(milliseconds(rng() % 30));
      } else if (pick < 13) {
        std::string bytes(rng() % 4 == 0 ? rng() % (256 * 1024) : rng() % 100, '\0');
        for (char& c : bytes) c = static_cast<char>(rng() % 3 == 0 ? 0xFF : rng());
        int32_t sent = -1;
        check("s1", kSend, [&] {
          return s1(link, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), &sent);
        });
        EXPECT_TRUE(sent >= 0 && static_cast<size_t>(sent) <= bytes.size()) << "s1 counted " << sent;
      } else if (pick < 17) {
        static const int32_t rates[] = {115200, 9600, 4800, 0x0100FF};
        check("sbr1", kSetting, [&] { return sbr1(link, rates[rng() % std::size(rates)]); });
      } else {
        check("spa1", kSetting, [&] { return spa1(link, static_cast<int32_t>(rng() % kParityCodes)); });
      }
    }
    check("dl1", kClose, [&] { return dl1(&link); });

    const long memory = MemoryKiB();
    EXPECT_GT(memory, 0);
    EXPECT_LT(memory, kMemoryLimitKiB) << kMemoryKind << " " << memory << " KiB";
    if (HasFailure()) break;
  }
  std::printf("%d rounds in %lld ms, seed %llu\n", rounds,
              static_cast<long long>(std::chrono::duration_cast<milliseconds>(Clock::now() - testStart).count()),
              static_cast<unsigned long long>(seed));
  EXPECT_GE(rounds, 10) << "too few rounds to mean much";
}

}  // namespace
