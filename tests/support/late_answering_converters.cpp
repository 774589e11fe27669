#include "tests/support/late_answering_converters.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;
using Packet = std::vector<uint8_t>;

constexpr char kDevice[] = "vcdlate0";
constexpr uint8_t kFin = 0x01, kSyn = 0x02, kRst = 0x04, kAck = 0x10;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Get32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }
void Put16(uint8_t* p, uint32_t v) { p[0] = static_cast<uint8_t>(v >> 8), p[1] = static_cast<uint8_t>(v); }
void Put32(uint8_t* p, uint32_t v) { Put16(p, v >> 16), Put16(p + 2, v); }

// The Internet checksum over `count` bytes, added to `sum`.
uint32_t Sum(const uint8_t* p, size_t count, uint32_t sum = 0) {
  for (size_t i = 0; i + 1 < count; i += 2) sum += Get16(p + i);
  if (count % 2) sum += uint32_t{p[count - 1]} << 8;
  return sum;
}
uint16_t Fold(uint32_t sum) {
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

// A TCP segment without data or options from `from` to `to` (addresses as in the packet).
Packet Segment(const uint8_t* from, const uint8_t* to, uint16_t fromPort, uint16_t toPort, uint32_t seq, uint32_t ack,
               uint8_t flags) {
  Packet p(40, 0);
  p[0] = 0x45;
  Put16(&p[2], 40);
  p[6] = 0x40;  // do not fragment
  p[8] = 64;
  p[9] = 6;
  std::memcpy(&p[12], from, 4);
  std::memcpy(&p[16], to, 4);
  Put16(&p[10], Fold(Sum(p.data(), 20)));
  uint8_t* tcp = &p[20];
  Put16(tcp, fromPort);
  Put16(tcp + 2, toPort);
  Put32(tcp + 4, seq);
  Put32(tcp + 8, ack);
  tcp[12] = 5 << 4;
  tcp[13] = flags;
  Put16(tcp + 14, 0xFFFF);
  uint8_t pseudo[12] = {};
  std::memcpy(pseudo, from, 4);
  std::memcpy(pseudo + 4, to, 4);
  pseudo[9] = 6;
  Put16(pseudo + 10, 20);
  Put16(tcp + 16, Fold(Sum(tcp, 20, Sum(pseudo, sizeof pseudo))));
  return p;
}

}  // namespace

LateAnsweringConverters::LateAnsweringConverters(std::chrono::milliseconds delay)
    : namespace_("vcd-late"), delay_(delay) {
  if (!namespace_.Ok()) return;
  // The device is made by a thread inside the namespace, so that it lives there and the
  // machine's own namespace never sees it.
  std::thread([this] {
    const int ns = open(("/run/netns/" + namespace_.Name()).c_str(), O_RDONLY | O_CLOEXEC);
    if (ns < 0) return;
    const bool inside = setns(ns, CLONE_NEWNET) == 0;
    close(ns);
    if (!inside) return;
    tun_ = open("/dev/net/tun", O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (tun_ < 0) return;
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(request.ifr_name, kDevice, IFNAMSIZ - 1);
    if (ioctl(tun_, TUNSETIFF, &request) != 0) close(tun_), tun_ = -1;
  }).join();
  if (tun_ < 0) return;
  ok_ = namespace_.Run(std::string("sh -c 'ip addr add 10.201.0.1/24 dev ") + kDevice + " && ip link set " + kDevice +
                       " up'") == 0;
  if (ok_) thread_ = std::thread([this] { Answer(); });
}

LateAnsweringConverters::~LateAnsweringConverters() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (tun_ >= 0) close(tun_);
}

void LateAnsweringConverters::RunInside(const std::function<void()>& job) const {
  std::thread([&] {
    const int ns = open(("/run/netns/" + namespace_.Name()).c_str(), O_RDONLY | O_CLOEXEC);
    const bool inside = ns >= 0 && setns(ns, CLONE_NEWNET) == 0;
    if (ns >= 0) close(ns);
    if (inside) job();
  }).join();
}

void LateAnsweringConverters::Answer() {
  struct Request {
    Clock::time_point due;
    uint8_t client[4];
    uint16_t clientPort, port;
    uint32_t seq;
  };
  // Keyed by the client's port, the converter's port and the request's sequence number, so
  // that a repeated request is answered once.
  std::map<std::tuple<uint16_t, uint16_t, uint32_t>, bool> seen;
  std::vector<Request> waiting;
  uint8_t address[4];
  inet_pton(AF_INET, Address().c_str(), address);
  while (!stop_) {
    const auto now = Clock::now();
    for (auto it = waiting.begin(); it != waiting.end();) {
      if (it->due > now) {
        ++it;
        continue;
      }
      const Packet p = Segment(address, it->client, it->port, it->clientPort, 0x10000, it->seq + 1, kSyn | kAck);
      if (write(tun_, p.data(), p.size()) == static_cast<ssize_t>(p.size())) ++answered_;
      it = waiting.erase(it);
    }
    pollfd pfd{tun_, POLLIN, 0};
    if (poll(&pfd, 1, 5) <= 0) continue;
    uint8_t buffer[2048];
    const ssize_t n = read(tun_, buffer, sizeof buffer);
    // IPv4, TCP, to the converters' address; anything else (router solicitations…) is not ours.
    if (n < 40 || buffer[0] >> 4 != 4 || buffer[9] != 6 || std::memcmp(buffer + 16, address, 4) != 0) continue;
    const size_t headerLength = (buffer[0] & 15u) * 4u;
    if (static_cast<size_t>(n) < headerLength + 20) continue;
    const uint8_t* tcp = buffer + headerLength;
    const uint16_t clientPort = Get16(tcp), port = Get16(tcp + 2);
    const uint32_t seq = Get32(tcp + 4);
    const uint8_t flags = tcp[13];
    if ((flags & (kSyn | kAck)) == kSyn) {
      if (seen.emplace(std::make_tuple(clientPort, port, seq), true).second) {
        Request r{Clock::now() + delay_, {}, clientPort, port, seq};
        std::memcpy(r.client, buffer + 12, 4);
        waiting.push_back(r);
      }
    } else if (flags & kFin) {
      // The client lets go: a reset ends the connection at once on both sides.
      const Packet p = Segment(address, buffer + 12, port, clientPort, Get32(tcp + 8), 0, kRst);
      (void)!write(tun_, p.data(), p.size());
    }
  }
}

}  // namespace testing_support
