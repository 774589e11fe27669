#include "zetlc/tcp_link.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/socket_resolve.h"
#include "zetlc/zetlc.h"

namespace zetlc {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kComPortAnswered = 1;
constexpr int kSendBinaryAnswered = 2;
constexpr int kReceiveBinaryAnswered = 4;
constexpr int kAllAnswered = 7;

// One receive call takes at most this much; the rest waits for the next call.
constexpr size_t kPumpLimit = 64 * 1024;

}  // namespace

int32_t TcpLink::Connect(const std::string& host, int32_t port, std::unique_ptr<Link>& link) {
  // One bound for the whole connect, the lookup of a name included.
  const platform::Deadline deadline = platform::Deadline::After(kConnectWaitMs);
  uint32_t address = 0;
  if (!platform::ResolveIPv4(host, address, deadline)) return ZETLC_UNKNOWN_HOST;
  platform::SocketHandle s = platform::SocketCreate(true);
  if (s == platform::kInvalidSocket) return ZETLC_NOT_CONNECTED;
  // Non-blocking for good: receiving must never wait, sending waits only as long as we allow.
  bool connected = platform::SocketSetBlocking(s, false);
  if (connected) {
    switch (platform::SocketConnectStart(s, address, static_cast<uint16_t>(port))) {
      case platform::ConnectStart::Connected: break;
      case platform::ConnectStart::InProgress: connected = platform::SocketWaitConnected(s, deadline.MillisecondsLeft()); break;
      case platform::ConnectStart::Failed: connected = false; break;
    }
  }
  if (!connected) {
    platform::SocketClose(s);
    return ZETLC_NOT_CONNECTED;
  }
  link.reset(new TcpLink(s));
  return ZETLC_OK;
}

TcpLink::~TcpLink() { CloseSocket(); }

void TcpLink::CloseSocket() {
  if (socket_ != platform::kInvalidSocket) platform::SocketClose(socket_);
  socket_ = platform::kInvalidSocket;
  closed_ = true;
}

int32_t TcpLink::SendWire(std::string_view wire, size_t& wireSent) {
  wireSent = 0;
  if (closed_) return ZETLC_IO_FAILED;
  while (wireSent < wire.size()) {
    if (platform::SocketWaitWritable(socket_, kWritableWaitMs) != platform::WaitResult::Ready) return ZETLC_TIMED_OUT;
    const long n = platform::SocketSend(socket_, wire.data() + wireSent, wire.size() - wireSent);
    if (n < 0) {
      CloseSocket();
      return ZETLC_IO_FAILED;
    }
    wireSent += static_cast<size_t>(n);
  }
  return ZETLC_OK;
}

int32_t TcpLink::Send(const uint8_t* bytes, int32_t count, int32_t& sent) {
  sent = 0;
  if (closed_) return ZETLC_IO_FAILED;
  const std::string_view data(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  if (!telnet_) {
    size_t wireSent = 0;
    const int32_t result = SendWire(data, wireSent);
    sent = static_cast<int32_t>(wireSent);
    return result;
  }
  const std::string wire = telnet::EncodeData(data, sendBinary_);
  size_t wireSent = 0;
  int32_t result = SendWire(wire, wireSent);
  bool cut = false;
  sent = static_cast<int32_t>(telnet::DataBytesWithin(data, sendBinary_, wireSent, cut));
  // Half of a doubled 0xFF would make the converter read the next byte as a command.
  if (cut && !closed_) {
    CloseSocket();
    result = ZETLC_IO_FAILED;
  }
  return result;
}

void TcpLink::Pump() {
  char chunk[4096];
  size_t taken = 0;
  while (!closed_ && taken < kPumpLimit) {
    const long n = platform::SocketReceive(socket_, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      CloseSocket();
      break;
    }
    Take(std::string_view(chunk, static_cast<size_t>(n)));
    taken += static_cast<size_t>(n);
  }
}

void TcpLink::Take(std::string_view raw) {
  if (negotiating_) {
    // Until the converter answers, what comes is still the display's plain bytes.
    beforeAnswer_.append(raw);
    const size_t at = telnet::FindServerAnswer(beforeAnswer_);
    if (at == std::string::npos) return;
    received_.append(beforeAnswer_, 0, at);
    const std::string rest = beforeAnswer_.substr(at);
    beforeAnswer_.clear();
    negotiating_ = false;
    telnet_ = true;
    Take(rest);
    return;
  }
  if (!telnet_) {
    received_.append(raw);
    return;
  }
  std::vector<telnet::Piece> pieces;
  decoder_.Feed(raw, pieces);
  for (const auto& piece : pieces) {
    if (piece.IsCommand()) Handle(piece.command);
    else received_ += piece.data;
  }
}

void TcpLink::Handle(const telnet::Command& command) {
  using namespace telnet;
  size_t ignored = 0;
  if (command.verb == kSb) {
    if (command.option != kOptionComPort || command.payload.empty()) return;
    const uint8_t code = static_cast<uint8_t>(command.payload[0]);
    if (code >= comport::kServerReply) replies_[code] = command.payload.substr(1);
    return;
  }
  if (command.option == kOptionComPort) {
    if (command.verb == kDo || command.verb == kDont) {
      comPort_ = command.verb == kDo;
      answers_ |= kComPortAnswered;
    } else if (command.verb == kWill) {
      SendWire(Negotiation(kDont, kOptionComPort), ignored);  // the converter's side of it is not used
    }
    return;
  }
  if (command.option == kOptionBinary) {
    if (command.verb == kDo || command.verb == kDont) {
      sendBinary_ = command.verb == kDo;
      answers_ |= kSendBinaryAnswered;
    } else {
      receiveBinary_ = command.verb == kWill;
      decoder_.SetBinary(receiveBinary_);
      answers_ |= kReceiveBinaryAnswered;
    }
    return;
  }
  // Every other option is refused; a refusal is not answered.
  if (command.verb == kDo) SendWire(Negotiation(kWont, command.option), ignored);
  if (command.verb == kWill) SendWire(Negotiation(kDont, command.option), ignored);
}

template <typename Done>
bool TcpLink::WaitUntil(Done done, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Pump();
    if (done()) return true;
    if (closed_) return false;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    if (platform::SocketWaitReadable(socket_, static_cast<int>(left)) == platform::WaitResult::Error) return false;
  }
}

void TcpLink::Negotiate() {
  using namespace telnet;
  negotiated_ = true;
  const std::string offer =
      Negotiation(kWill, kOptionComPort) + Negotiation(kWill, kOptionBinary) + Negotiation(kDo, kOptionBinary);
  size_t wireSent = 0;
  if (SendWire(offer, wireSent) != ZETLC_OK) return;
  negotiating_ = true;
  WaitUntil([this] { return answers_ == kAllAnswered; }, kNegotiationWaitMs);
  if (negotiating_) {
    // No answer at all: a plain converter; what came meanwhile is the display's.
    negotiating_ = false;
    received_ += beforeAnswer_;
    beforeAnswer_.clear();
  }
}

int32_t TcpLink::ComPortSetting(uint8_t command, const std::string& value) {
  if (!negotiated_) Negotiate();
  if (closed_) return ZETLC_IO_FAILED;
  if (!comPort_) return ZETLC_UNSUPPORTED;
  const uint8_t reply = command + telnet::comport::kServerReply;
  replies_.erase(reply);
  size_t wireSent = 0;
  if (int32_t r = SendWire(telnet::ComPortCommand(command, value), wireSent); r != ZETLC_OK) {
    if (wireSent > 0 && !closed_) CloseSocket();  // a command cut short would garble the stream
    return r;
  }
  if (!WaitUntil([&] { return replies_.count(reply) > 0; }, kNegotiationWaitMs))
    return closed_ ? ZETLC_IO_FAILED : ZETLC_TIMED_OUT;
  // The converter answers with the value it now uses.
  return replies_[reply] == value ? ZETLC_OK : ZETLC_REFUSED;
}

int32_t TcpLink::Receive(uint8_t* buffer, int32_t capacity, int32_t& received) {
  received = 0;
  Pump();
  const size_t waiting = received_.size() - readFrom_;
  if (waiting == 0) {
    received_.clear();
    readFrom_ = 0;
    return closed_ ? ZETLC_IO_FAILED : ZETLC_OK;
  }
  const size_t n = std::min(waiting, static_cast<size_t>(capacity));
  if (n > 0) std::memcpy(buffer, received_.data() + readFrom_, n);
  readFrom_ += n;
  received = static_cast<int32_t>(n);
  if (readFrom_ == received_.size()) {
    received_.clear();
    readFrom_ = 0;
  }
  return ZETLC_OK;
}

int32_t TcpLink::SetBitRate(int32_t bitRate) {
  return ComPortSetting(telnet::comport::kSetBaudRate, telnet::BigEndian32(static_cast<uint32_t>(bitRate)));
}

int32_t TcpLink::SetParity(int32_t parity) {
  // RFC 2217 counts from NONE = 1; 0 would only ask for the current parity.
  return ComPortSetting(telnet::comport::kSetParity,
                        std::string(1, static_cast<char>(parity + telnet::comport::kParityNone)));
}

}  // namespace zetlc
