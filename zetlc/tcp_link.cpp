#include "zetlc/tcp_link.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "platform/socket_resolve.h"
#include "zetlc/zetlc.h"

namespace zetlc {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using telnet::Side;

// One receive call takes in at most this much, and for at most this long; the rest waits
// for the next call.
constexpr size_t kPumpLimit = 64 * 1024;
constexpr milliseconds kReceiveBudget{20};

constexpr size_t kLongestAnswer = 3;  // IAC <verb> <option>

// What is left until `deadline`, for one platform wait.
int MsLeft(Clock::time_point deadline) {
  const long long left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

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
  TcpLink* made = new (std::nothrow) TcpLink(s);
  if (made == nullptr) {
    platform::SocketClose(s);
    return ZETLC_NO_MEMORY;
  }
  link.reset(made);
  return ZETLC_OK;
}

TcpLink::TcpLink(platform::SocketHandle socket) : socket_(socket) {
  // What we take from a converter that speaks Telnet: RFC 2217 as its client, and binary
  // transmission both ways. Everything else it asks for is refused.
  options_.Accept(Side::Local, telnet::kOptionComPort);
  options_.Accept(Side::Local, telnet::kOptionBinary);
  options_.Accept(Side::Remote, telnet::kOptionBinary);
}

TcpLink::~TcpLink() { CloseSocket(); }

void TcpLink::CloseSocket() {
  if (socket_ != platform::kInvalidSocket) platform::SocketClose(socket_);
  socket_ = platform::kInvalidSocket;
  closed_ = true;
  answers_.clear();
}

bool TcpLink::AnswerQueueFull() const { return !closed_ && answers_.size() + kLongestAnswer > kAnswerQueueCap; }

int32_t TcpLink::SendWire(std::string_view payload, size_t& payloadSent, Clock::time_point deadline, bool stall) {
  payloadSent = 0;
  if (closed_) return ZETLC_IO_FAILED;
  // Answers owed go first, so that the converter reads everything in the order it was meant.
  const size_t owed = answers_.size();
  std::string joined;
  std::string_view wire = payload;
  if (owed > 0) {
    joined = std::move(answers_);
    answers_.clear();
    joined.append(payload);
    wire = joined;
  }
  size_t done = 0;
  int32_t result = ZETLC_OK;
  while (done < wire.size()) {
    const long n = platform::SocketSend(socket_, wire.data() + done, wire.size() - done);
    if (n < 0) {
      CloseSocket();
      result = ZETLC_IO_FAILED;
      break;
    }
    if (n > 0) {
      done += static_cast<size_t>(n);
      if (stall) deadline = Clock::now() + milliseconds(kWritableWaitMs);
      continue;
    }
    const int left = MsLeft(deadline);
    if (left <= 0 || platform::SocketWaitWritable(socket_, left) == platform::WaitResult::Error) {
      result = ZETLC_TIMED_OUT;
      break;
    }
  }
  // An answer cut short is finished before anything else goes.
  if (!closed_ && done < owed) answers_.assign(wire.substr(done, owed - done));
  payloadSent = done > owed ? done - owed : 0;
  return result;
}

void TcpLink::Flush() {
  size_t done = 0;
  while (!closed_ && done < answers_.size()) {
    const long n = platform::SocketSend(socket_, answers_.data() + done, answers_.size() - done);
    if (n < 0) {
      CloseSocket();
      return;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  answers_.erase(0, done);
}

int32_t TcpLink::Send(const uint8_t* bytes, int32_t count, int32_t& sent) {
  sent = 0;
  if (closed_) return ZETLC_IO_FAILED;
  const std::string_view data(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  const auto deadline = Clock::now() + milliseconds(kWritableWaitMs);
  if (mode_ != Mode::Telnet) {
    size_t payloadSent = 0;
    const int32_t result = SendWire(data, payloadSent, deadline, true);
    sent = static_cast<int32_t>(payloadSent);
    return result;
  }
  const bool binary = SendsBinary();
  const std::string wire = telnet::EncodeData(data, binary);
  size_t wireSent = 0;
  int32_t result = SendWire(wire, wireSent, deadline, true);
  bool cut = false;
  sent = static_cast<int32_t>(telnet::DataBytesWithin(data, binary, wireSent, cut));
  // Half of a doubled 0xFF would make the converter read the next byte as a command.
  if (cut && !closed_) {
    CloseSocket();
    result = ZETLC_IO_FAILED;
  }
  return result;
}

void TcpLink::Pump(Clock::time_point deadline) {
  char chunk[4096];
  size_t taken = 0;
  for (;;) {
    Process();
    Flush();
    // Input held back (answers queue full) or unread data at its cap: leave the rest in
    // the socket, so that TCP holds the converter back.
    if (closed_ || inboxFrom_ < inbox_.size() || Unread() >= kReceiveCap) break;
    if (taken >= kPumpLimit || Clock::now() >= deadline) break;
    const long n = platform::SocketReceive(socket_, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      CloseSocket();
      break;
    }
    inbox_.assign(chunk, static_cast<size_t>(n));
    inboxFrom_ = 0;
    taken += static_cast<size_t>(n);
  }
}

void TcpLink::Process() {
  while (inboxFrom_ < inbox_.size() && Unread() < kReceiveCap) {
    if (mode_ == Mode::Telnet) {
      if (AnswerQueueFull()) break;
      ProcessTelnet();
    } else if (mode_ == Mode::Negotiating) {
      ProcessNegotiating();
    } else {
      const size_t n = std::min(inbox_.size() - inboxFrom_, kReceiveCap - Unread());
      received_.append(inbox_, inboxFrom_, n);
      inboxFrom_ += n;
    }
  }
  if (inboxFrom_ == inbox_.size()) {
    inbox_.clear();
    inboxFrom_ = 0;
  }
}

void TcpLink::ProcessTelnet() {
  // Up to the next command, so that a change of binary mode applies to the bytes after it.
  const std::string_view input = std::string_view(inbox_).substr(inboxFrom_, kReceiveCap - Unread());
  std::vector<telnet::Piece> pieces;
  inboxFrom_ += decoder_.Feed(input, pieces, true);
  for (const telnet::Piece& piece : pieces) {
    if (piece.IsCommand()) Handle(piece.command);
    else received_ += piece.data;
  }
}

void TcpLink::ProcessNegotiating() {
  // Until the converter answers, its bytes are the display's, as they came; the scanner
  // only looks for the answer.
  const std::string_view input = std::string_view(inbox_).substr(inboxFrom_, kReceiveCap - Unread());
  std::vector<telnet::Piece> pieces;
  const size_t used = scanner_.Feed(input, pieces, true);
  received_.append(input.substr(0, used));
  inboxFrom_ += used;
  if (pieces.empty() || !pieces.back().IsCommand()) return;
  const telnet::Command& c = pieces.back().command;
  const Side side = (c.verb == telnet::kDo || c.verb == telnet::kDont) ? Side::Local : Side::Remote;
  // A converter that speaks Telnet escapes its data from the first byte: everything it
  // sent that was not read yet is its Telnet stream, its own option requests included.
  if (c.verb != telnet::kSb && options_.Asked(side, c.option)) TakeInAgain(Mode::Telnet);
}

void TcpLink::TakeInAgain(Mode mode) {
  std::string unread = received_.substr(readFrom_);
  unread.append(inbox_, inboxFrom_);
  inbox_ = std::move(unread);
  inboxFrom_ = 0;
  received_.clear();
  readFrom_ = 0;
  mode_ = mode;
}

void TcpLink::Handle(const telnet::Command& command) {
  using namespace telnet;
  if (command.verb == kSb) {
    if (command.option != kOptionComPort || command.payload.empty()) return;
    const uint8_t code = static_cast<uint8_t>(command.payload[0]);
    if (code >= comport::kServerReply) replies_[code] = command.payload.substr(1);
    return;
  }
  const std::string answer = options_.Receive(command.verb, command.option);
  if (!closed_) answers_ += answer;
  decoder_.SetBinary(ReceivesBinary());
}

template <typename Done>
bool TcpLink::WaitUntil(Done done, Clock::time_point deadline) {
  for (;;) {
    Pump(deadline);
    if (done()) return true;
    if (closed_) return false;
    const int left = MsLeft(deadline);
    // Nothing more can be seen behind data that nobody reads.
    if (left <= 0 || Unread() >= kReceiveCap) return false;
    // Input held back behind a full answer queue goes on once the converter reads.
    const bool heldBack = inboxFrom_ < inbox_.size();
    const platform::WaitResult ready =
        heldBack ? platform::SocketWaitWritable(socket_, left) : platform::SocketWaitReadable(socket_, left);
    if (ready == platform::WaitResult::Error) return false;
  }
}

void TcpLink::Negotiate() {
  using namespace telnet;
  negotiated_ = true;
  const auto deadline = Clock::now() + milliseconds(kNegotiationWaitMs);
  const std::string offer = options_.Request(Side::Local, kOptionComPort) +
                            options_.Request(Side::Local, kOptionBinary) +
                            options_.Request(Side::Remote, kOptionBinary);
  size_t sent = 0;
  if (SendWire(offer, sent, deadline, false) != ZETLC_OK) {
    if (sent > 0 && !closed_) CloseSocket();  // an offer cut short would garble the stream
    return;
  }
  // The converter's answer may come behind bytes that arrived before the offer.
  TakeInAgain(Mode::Negotiating);
  WaitUntil(
      [this] {
        return mode_ == Mode::Telnet && !options_.Asked(Side::Local, kOptionComPort) &&
               !options_.Asked(Side::Local, kOptionBinary) && !options_.Asked(Side::Remote, kOptionBinary);
      },
      deadline);
  // No answer at all: a plain converter for good; what came meanwhile is the display's.
  if (mode_ == Mode::Negotiating) mode_ = Mode::Plain;
}

int32_t TcpLink::ComPortSetting(uint8_t command, const std::string& value) {
  if (!negotiated_) Negotiate();
  if (closed_) return ZETLC_IO_FAILED;
  if (!ComPortAgreed()) return ZETLC_UNSUPPORTED;
  const auto deadline = Clock::now() + milliseconds(kNegotiationWaitMs);
  const uint8_t reply = command + telnet::comport::kServerReply;
  replies_.erase(reply);
  size_t sent = 0;
  if (int32_t r = SendWire(telnet::ComPortCommand(command, value), sent, deadline, false); r != ZETLC_OK) {
    if (sent > 0 && !closed_) CloseSocket();  // a command cut short would garble the stream
    return r;
  }
  if (!WaitUntil([&] { return replies_.count(reply) > 0; }, deadline))
    return closed_ ? ZETLC_IO_FAILED : ZETLC_TIMED_OUT;
  // The converter answers with the value it now uses.
  return replies_[reply] == value ? ZETLC_OK : ZETLC_REFUSED;
}

int32_t TcpLink::Receive(uint8_t* buffer, int32_t capacity, int32_t& received) {
  received = 0;
  Pump(Clock::now() + kReceiveBudget);
  const size_t waiting = Unread();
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
  } else if (readFrom_ >= kReceiveCap) {
    received_.erase(0, readFrom_);  // what was read goes, so the buffer stays within twice its cap
    readFrom_ = 0;
  }
  return ZETLC_OK;
}

int32_t TcpLink::SetBitRate(int32_t bitRate) {
  return ComPortSetting(telnet::comport::kSetBaudRate, telnet::BigEndian32(static_cast<uint32_t>(bitRate)));
}

int32_t TcpLink::SetParity(platform::Parity parity) {
  return ComPortSetting(telnet::comport::kSetParity, std::string(1, static_cast<char>(telnet::comport::ParityValue(parity))));
}

}  // namespace zetlc
