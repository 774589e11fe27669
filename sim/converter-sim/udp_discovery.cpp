#include "sim/converter-sim/udp_discovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace converter_sim {
namespace {
constexpr uint16_t kDiscoveryPort = 1500;

std::string DottedText(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
         std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}
}  // namespace

std::unique_ptr<UdpDiscovery> UdpDiscovery::Open(ConverterState& state, std::string accessCode, EventLoop& loop,
                                                 ConverterLog& log, std::string& error) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int on = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(kDiscoveryPort);
  if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
      bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    error = "cannot open UDP port " + std::to_string(kDiscoveryPort) + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  return std::unique_ptr<UdpDiscovery>(new UdpDiscovery(fd, state, std::move(accessCode), loop, log));
}

UdpDiscovery::UdpDiscovery(int fd, ConverterState& state, std::string accessCode, EventLoop& loop, ConverterLog& log)
    : fd_(fd), state_(state), responder_(state, std::move(accessCode)), loop_(loop), log_(log) {
  loop_.Watch(fd_, POLLIN, [this](short) { Readable(); });
}

UdpDiscovery::~UdpDiscovery() {
  loop_.Unwatch(fd_);
  close(fd_);
}

void UdpDiscovery::Readable() {
  char buffer[2048];
  for (;;) {
    // MSG_TRUNC gives the real length, so an oversized datagram is not taken for a shorter one.
    const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0) return;  // nothing more waiting
    if (static_cast<size_t>(n) > sizeof buffer) continue;
    std::string answer;
    const SerialLine previous = state_.configured;
    switch (responder_.Handle(std::string_view(buffer, static_cast<size_t>(n)), answer)) {
      case DiscoveryResponder::Outcome::Reported: {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        to.sin_port = htons(kDiscoveryPort);
        if (sendto(fd_, answer.data(), answer.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
          log_.Note(std::string("cannot send the report to 255.255.255.255: ") + std::strerror(errno));
        }
        break;
      }
      case DiscoveryResponder::Outcome::Configured:
        log_.Note("configured over UDP: " + DottedText(state_.address) + " mask " + DottedText(state_.mask) +
                  ", serial side " + Describe(state_.configured));
        if (configured_) configured_(previous);
        break;
      case DiscoveryResponder::Outcome::Ignored:
        break;
    }
  }
}

}  // namespace converter_sim
