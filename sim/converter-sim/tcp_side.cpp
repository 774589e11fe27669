#include "sim/converter-sim/tcp_side.h"

#include "sim/common/standin_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace converter_sim {
namespace {
constexpr std::chrono::milliseconds kSendWait{1000};
}  // namespace

std::unique_ptr<TcpSide> TcpSide::Listen(int port, bool telnetFirst, ConverterState& state, SerialSide& serial,
                                         EventLoop& loop, ConverterLog& log, std::string& error) {
  int boundPort = 0;
  const int fd = standin::ListenOnLoopback(port, boundPort, error);
  if (fd < 0) return nullptr;
  std::unique_ptr<TcpSide> side(new TcpSide(fd, boundPort, telnetFirst, state, serial, loop, log));
  loop.Watch(fd, POLLIN, [s = side.get()](short) { s->Accept(); });
  loop.AddTimer(
      [s = side.get()]() -> std::optional<LoopClock::time_point> {
        return s->session_ ? s->session_->Deadline() : std::nullopt;
      },
      [s = side.get()](LoopClock::time_point now) {
        if (s->session_) s->session_->Tick(now);
      });
  return side;
}

TcpSide::TcpSide(int listener, uint16_t port, bool telnetFirst, ConverterState& state, SerialSide& serial,
                 EventLoop& loop, ConverterLog& log)
    : listener_(listener), port_(port), telnetFirst_(telnetFirst), state_(state), serial_(serial), loop_(loop), log_(log) {
  state_.tcpPort = port;
}

TcpSide::~TcpSide() {
  DropClient("the converter stops");
  loop_.Unwatch(listener_);
  close(listener_);
}

void TcpSide::Accept() {
  const int fresh = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fresh < 0) return;
  // What the old client sent before it went still reaches the display.
  while (client_ >= 0 && ClientReadable()) {
  }
  DropClient("a new client came");
  // Small commands and one-byte replies must not wait for each other.
  int on = 1;
  setsockopt(fresh, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  client_ = fresh;
  SessionPeers peers;
  peers.toSerial = [this](std::string_view bytes) { serial_.Write(bytes); };
  peers.applyLine = [this](const SerialLine& line) { return serial_.Apply(line); };
  peers.toClient = [this](std::string_view bytes) { Send(bytes); };
  peers.note = [this](const std::string& text) { log_.Note(text); };
  session_ = std::make_unique<ComPortSession>(state_.current, std::move(peers), telnetFirst_);
  loop_.Watch(client_, POLLIN, [this](short) { ClientReadable(); });
  log_.Note("client connected; serial side " + Describe(state_.current));
  session_->Start();
}

bool TcpSide::ClientReadable() {
  char buffer[4096];
  const ssize_t n = recv(client_, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n > 0) {
    session_->FromClient(std::string_view(buffer, static_cast<size_t>(n)), Clock::now());
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  DropClient("the client closed the connection");
  return false;
}

void TcpSide::DropClient(const char* why) {
  if (client_ < 0) return;
  // A prefix held back for its option byte was data after all.
  session_->Tick(Clock::time_point::max());
  loop_.Unwatch(client_);
  close(client_);
  client_ = -1;
  session_.reset();
  log_.Note(std::string("client gone: ") + why);
  if (!(state_.current == state_.configured) && serial_.Apply(state_.configured)) {
    state_.current = state_.configured;
    log_.Note("serial side back to " + Describe(state_.current));
  }
}

void TcpSide::FromSerial(std::string_view bytes) {
  if (session_) session_->FromSerial(bytes);
}

void TcpSide::Send(std::string_view bytes) {
  // One bound for the whole send, however often it is interrupted.
  const auto deadline = std::chrono::steady_clock::now() + kSendWait;
  size_t done = 0;
  while (client_ >= 0 && done < bytes.size()) {
    const ssize_t n = send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && standin::WaitWritable(client_, deadline)) continue;
    log_.Note("cannot send to the client");
    return;
  }
}

}  // namespace converter_sim
