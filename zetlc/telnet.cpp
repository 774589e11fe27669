#include "zetlc/telnet.h"

namespace telnet {
namespace {

constexpr char Byte(uint8_t value) { return static_cast<char>(value); }
constexpr uint8_t Value(char byte) { return static_cast<uint8_t>(byte); }

// Wire length of data byte i of `data`.
size_t EncodedLength(std::string_view data, size_t i, bool binary) {
  const uint8_t b = Value(data[i]);
  if (b == kIac) return 2;
  if (b == '\r' && !binary && !(i + 1 < data.size() && data[i + 1] == '\n')) return 2;
  return 1;
}

bool IsVerb(uint8_t b) { return b == kWill || b == kWont || b == kDo || b == kDont; }

}  // namespace

namespace comport {

uint8_t DataSizeValue(platform::DataBits bits) { return static_cast<uint8_t>(bits); }

std::optional<platform::DataBits> DataBitsOfValue(uint8_t value) { return platform::DataBitsFromCode(value); }

uint8_t ParityValue(platform::Parity parity) { return static_cast<uint8_t>(static_cast<uint8_t>(parity) + kParityNone); }

std::optional<platform::Parity> ParityOfValue(uint8_t value) {
  if (value < kParityNone) return std::nullopt;
  return platform::ParityFromCode(value - kParityNone);
}

uint8_t StopSizeValue(platform::StopBits stopBits) {
  switch (stopBits) {
    case platform::StopBits::One: return 1;
    case platform::StopBits::Two: return 2;
    case platform::StopBits::OneAndAHalf: break;
  }
  return 3;
}

std::optional<platform::StopBits> StopBitsOfValue(uint8_t value) {
  switch (value) {
    case 1: return platform::StopBits::One;
    case 2: return platform::StopBits::Two;
    case 3: return platform::StopBits::OneAndAHalf;
    default: return std::nullopt;
  }
}

}  // namespace comport

std::string Negotiation(uint8_t verb, uint8_t option) { return {Byte(kIac), Byte(verb), Byte(option)}; }

std::string Subnegotiation(uint8_t option, std::string_view payload) {
  std::string out{Byte(kIac), Byte(kSb), Byte(option)};
  for (char c : payload) {
    out += c;
    if (Value(c) == kIac) out += c;
  }
  out += Byte(kIac);
  out += Byte(kSe);
  return out;
}

std::string ComPortCommand(uint8_t command, std::string_view value) {
  std::string payload(1, Byte(command));
  payload += value;
  return Subnegotiation(kOptionComPort, payload);
}

std::string BigEndian32(uint32_t value) {
  return {Byte(value >> 24), Byte(value >> 16), Byte(value >> 8), Byte(value)};
}

uint32_t ReadBigEndian32(std::string_view bytes) {
  if (bytes.size() != 4) return 0;
  uint32_t v = 0;
  for (char c : bytes) v = (v << 8) | Value(c);
  return v;
}

std::string EncodeData(std::string_view data, bool binary) {
  std::string out;
  out.reserve(data.size() + data.size() / 16 + 2);
  for (size_t i = 0; i < data.size(); ++i) {
    out += data[i];
    if (Value(data[i]) == kIac) out += data[i];
    else if (EncodedLength(data, i, binary) == 2) out += '\0';
  }
  return out;
}

size_t DataBytesWithin(std::string_view data, bool binary, size_t wireBytes, bool& cut) {
  size_t wire = 0;
  size_t i = 0;
  for (; i < data.size(); ++i) {
    const size_t length = EncodedLength(data, i, binary);
    if (wire + length > wireBytes) break;
    wire += length;
  }
  cut = wire < wireBytes && i < data.size();
  return i;
}

void Decoder::AddData(char c, std::vector<Piece>& pieces) {
  if (pieces.empty() || pieces.back().IsCommand()) pieces.emplace_back();
  pieces.back().data += c;
}

void Decoder::AddCommand(Command command, std::vector<Piece>& pieces) {
  pieces.emplace_back();
  pieces.back().command = std::move(command);
}

void Decoder::AddPayload(char c) {
  // A peer that never ends its subnegotiation must not fill the memory.
  if (sub_.payload.size() < kMaxPayload) sub_.payload += c;
}

size_t Decoder::Feed(std::string_view bytes, std::vector<Piece>& pieces, bool stopAfterCommand) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    const uint8_t b = Value(c);
    switch (state_) {
      case State::Cr:
        state_ = State::Data;
        if (b == 0) break;  // CR NUL: a bare CR
        [[fallthrough]];
      case State::Data:
        if (b == kIac) {
          state_ = State::Iac;
        } else {
          AddData(c, pieces);
          if (b == '\r' && !binary_) state_ = State::Cr;
        }
        break;
      case State::Iac:
        if (b == kIac) {
          AddData(c, pieces);
          state_ = State::Data;
        } else if (IsVerb(b)) {
          verb_ = b;
          state_ = State::Verb;
        } else if (b == kSb) {
          state_ = State::SbOption;
        } else {
          state_ = State::Data;  // NOP, GA and the other two-byte commands carry nothing here
        }
        break;
      case State::Verb:
        AddCommand(Command{verb_, b, {}}, pieces);
        state_ = State::Data;
        if (stopAfterCommand) return i + 1;
        break;
      case State::SbOption:
        sub_ = Command{kSb, b, {}};
        state_ = State::Sb;
        break;
      case State::Sb:
        if (b == kIac) state_ = State::SbIac;
        else AddPayload(c);
        break;
      case State::SbIac:
        if (b == kSe) {
          AddCommand(std::move(sub_), pieces);
          sub_ = Command{};
          state_ = State::Data;
          if (stopAfterCommand) return i + 1;
        } else {
          AddPayload(c);  // IAC IAC inside: one 0xFF of the value
          state_ = State::Sb;
        }
        break;
    }
  }
  return bytes.size();
}

size_t FindClientNegotiation(std::string_view bytes) {
  for (size_t i = 0; i + 2 < bytes.size(); ++i) {
    if (Value(bytes[i]) != kIac) continue;
    const uint8_t verb = Value(bytes[i + 1]);
    if (verb == kDo || (verb == kWill && Value(bytes[i + 2]) == kOptionComPort)) return i;
  }
  return std::string_view::npos;
}

size_t NegotiationPrefixAtEnd(std::string_view bytes) {
  if (bytes.size() < 2 || Value(bytes[bytes.size() - 2]) != kIac) return 0;
  const uint8_t verb = Value(bytes.back());
  return (verb == kWill || verb == kDo) ? 2 : 0;
}

}  // namespace telnet
