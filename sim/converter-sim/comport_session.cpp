#include "sim/converter-sim/comport_session.h"

#include <vector>

namespace converter_sim {
namespace {

using namespace telnet;

std::string OneByte(int value) { return std::string(1, static_cast<char>(value)); }

// SET-CONTROL: the flow control and modem lines a plain three-wire converter can claim.
uint8_t ControlAnswer(uint8_t value) {
  switch (value) {
    case 0: return 1;    // asked: no flow control
    case 4: return 8;    // asked: DTR on
    case 7: return 11;   // asked: RTS on
    case 13: return 14;  // asked: no inbound flow control
    case 1: case 8: case 9: case 11: case 12: case 14: return value;
    default: return 1;   // anything else is not available: no flow control
  }
}

}  // namespace

ComPortSession::ComPortSession(SerialLine& line, SessionPeers peers, bool telnetFirst)
    : line_(line), peers_(std::move(peers)), telnetFirst_(telnetFirst) {
  options_.Accept(Side::Remote, kOptionComPort);
  options_.Accept(Side::Remote, kOptionBinary);
  options_.Accept(Side::Local, kOptionBinary);
  if (telnetFirst_) {
    // What it offers, it can do: echo the client's data, and never send go-ahead.
    options_.Accept(Side::Local, kOptionEcho);
    options_.Accept(Side::Local, kOptionSuppressGoAhead);
  }
}

void ComPortSession::Start() {
  if (telnetFirst_) StartTelnet();
}

void ComPortSession::StartTelnet() {
  telnet_ = true;
  std::string requests;
  if (telnetFirst_) {
    requests += options_.Request(Side::Local, kOptionEcho);
    requests += options_.Request(Side::Local, kOptionSuppressGoAhead);
  }
  // Binary both ways is offered, not just granted, so that a client waiting to be offered
  // it does not fall back to the network virtual terminal's CR rules.
  requests += options_.Request(Side::Remote, kOptionBinary);
  requests += options_.Request(Side::Local, kOptionBinary);
  if (!requests.empty()) peers_.toClient(requests);
}

void ComPortSession::Note(const std::string& text) {
  if (peers_.note) peers_.note(text);
}

void ComPortSession::FromClient(std::string_view bytes, Instant now) {
  if (telnet_) {
    TelnetBytes(bytes);
    return;
  }
  std::string input = held_;
  input.append(bytes);
  held_.clear();
  const size_t at = FindClientNegotiation(input);
  if (at == std::string::npos) {
    const size_t keep = NegotiationPrefixAtEnd(input);
    if (input.size() > keep) peers_.toSerial(std::string_view(input).substr(0, input.size() - keep));
    held_ = input.substr(input.size() - keep);
    heldUntil_ = now + kPrefixHold;
    return;
  }
  if (at > 0) peers_.toSerial(std::string_view(input).substr(0, at));
  Note("the client negotiates: RFC 2217 from now on");
  StartTelnet();
  TelnetBytes(std::string_view(input).substr(at));
}

std::optional<Instant> ComPortSession::Deadline() const {
  if (held_.empty()) return std::nullopt;
  return heldUntil_;
}

void ComPortSession::Tick(Instant now) {
  if (held_.empty() || now < heldUntil_) return;
  // No option byte came: it was data after all.
  peers_.toSerial(held_);
  held_.clear();
}

void ComPortSession::FromSerial(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!telnet_) peers_.toClient(bytes);
  else peers_.toClient(EncodeData(bytes, options_.Enabled(Side::Local, kOptionBinary)));
}

void ComPortSession::TelnetBytes(std::string_view bytes) {
  // One command at a time: binary switched on or off applies to the bytes after it.
  for (size_t at = 0; at < bytes.size();) {
    std::vector<Piece> pieces;
    at += decoder_.Feed(bytes.substr(at), pieces, true);
    for (const Piece& piece : pieces) {
      if (!piece.IsCommand()) {
        peers_.toSerial(piece.data);
        if (options_.Enabled(Side::Local, kOptionEcho))
          peers_.toClient(EncodeData(piece.data, options_.Enabled(Side::Local, kOptionBinary)));
      } else if (piece.command.verb == kSb) {
        if (piece.command.option == kOptionComPort && ComPortAgreed()) ComPort(piece.command.payload);
      } else {
        Negotiation(piece.command);
      }
    }
  }
}

void ComPortSession::Negotiation(const telnet::Command& c) {
  const bool comPortBefore = ComPortAgreed();
  if (const std::string answer = options_.Receive(c.verb, c.option); !answer.empty()) peers_.toClient(answer);
  decoder_.SetBinary(options_.Enabled(Side::Remote, kOptionBinary));
  if (ComPortAgreed() != comPortBefore) Note(ComPortAgreed() ? "COM-PORT-OPTION agreed" : "COM-PORT-OPTION ended");
}

void ComPortSession::Reply(uint8_t command, std::string_view value) {
  peers_.toClient(ComPortCommand(static_cast<uint8_t>(command + comport::kServerReply), value));
}

bool ComPortSession::Apply(const SerialLine& wanted) {
  if (wanted == line_) return true;
  if (!peers_.applyLine(wanted)) {
    Note("the serial side refused " + Describe(wanted));
    return false;
  }
  line_ = wanted;
  Note("serial side now " + Describe(line_));
  return true;
}

void ComPortSession::ComPort(std::string_view payload) {
  if (payload.empty()) return;
  const uint8_t command = static_cast<uint8_t>(payload[0]);
  const std::string_view value = payload.substr(1);
  const int byte = value.size() == 1 ? static_cast<uint8_t>(value[0]) : -1;
  switch (command) {
    case comport::kSignature:
      if (value.empty()) Reply(command, kSignature);  // else the client tells its own
      break;
    case comport::kSetBaudRate: {
      const uint32_t rate = ReadBigEndian32(value);
      if (rate > 0 && rate <= 0x7FFFFFFF) {
        SerialLine wanted = line_;
        wanted.baudRate = static_cast<int32_t>(rate);
        Apply(wanted);
      }
      Reply(command, BigEndian32(static_cast<uint32_t>(line_.baudRate)));
      break;
    }
    case comport::kSetDataSize:
      if (const auto bits = byte >= 0 ? comport::DataBitsOfValue(static_cast<uint8_t>(byte)) : std::nullopt)
        Apply(WithDataBits(line_, *bits));
      Reply(command, OneByte(comport::DataSizeValue(DataBitsOf(line_))));
      break;
    case comport::kSetParity:
      if (const auto parity = byte >= 0 ? comport::ParityOfValue(static_cast<uint8_t>(byte)) : std::nullopt)
        Apply(WithParity(line_, *parity));
      Reply(command, OneByte(comport::ParityValue(ParityOf(line_))));
      break;
    case comport::kSetStopSize: {
      // 1.5 stop bits are not available.
      const auto stopBits = byte >= 0 ? comport::StopBitsOfValue(static_cast<uint8_t>(byte)) : std::nullopt;
      if (stopBits && *stopBits != platform::StopBits::OneAndAHalf) Apply(WithStopBits(line_, *stopBits));
      Reply(command, OneByte(comport::StopSizeValue(StopBitsOf(line_))));
      break;
    }
    case comport::kSetControl:
      if (byte >= 0) Reply(command, OneByte(ControlAnswer(static_cast<uint8_t>(byte))));
      break;
    case comport::kSetLineStateMask:
    case comport::kSetModemStateMask:
    case comport::kPurgeData:
      Reply(command, value);
      break;
    default:
      break;  // notifications and flow control suspend/resume need no answer
  }
}

}  // namespace converter_sim
