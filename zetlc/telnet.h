#pragma once
// Telnet framing (RFC 854) with TRANSMIT-BINARY (RFC 856) and the COM-PORT-OPTION
// (RFC 2217), both ways: the link library speaks it as a client, converter-sim as the
// access server. No I/O here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial.h"

namespace telnet {

inline constexpr uint8_t kIac = 255;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kSb = 250;
inline constexpr uint8_t kSe = 240;

inline constexpr uint8_t kOptionBinary = 0;
inline constexpr uint8_t kOptionEcho = 1;
inline constexpr uint8_t kOptionSuppressGoAhead = 3;
inline constexpr uint8_t kOptionComPort = 44;

// COM-PORT-OPTION commands, client to server; the server answers with the same
// command plus kServerReply.
namespace comport {
inline constexpr uint8_t kSignature = 0;
inline constexpr uint8_t kSetBaudRate = 1;
inline constexpr uint8_t kSetDataSize = 2;
inline constexpr uint8_t kSetParity = 3;
inline constexpr uint8_t kSetStopSize = 4;
inline constexpr uint8_t kSetControl = 5;
inline constexpr uint8_t kNotifyLineState = 6;
inline constexpr uint8_t kNotifyModemState = 7;
inline constexpr uint8_t kFlowControlSuspend = 8;
inline constexpr uint8_t kFlowControlResume = 9;
inline constexpr uint8_t kSetLineStateMask = 10;
inline constexpr uint8_t kSetModemStateMask = 11;
inline constexpr uint8_t kPurgeData = 12;
inline constexpr uint8_t kServerReply = 100;

// SET-PARITY values; 0 only asks for the current one.
inline constexpr uint8_t kParityRequest = 0;
inline constexpr uint8_t kParityNone = 1;

// The framing as SET-DATASIZE, SET-PARITY and SET-STOPSIZE carry it (RFC 2217 counts parity
// from NONE = 1 and has 1.5 stop bits as 3), and back: nothing for a value that only asks
// for the current setting (0) or names none.
uint8_t DataSizeValue(platform::DataBits bits);
std::optional<platform::DataBits> DataBitsOfValue(uint8_t value);
uint8_t ParityValue(platform::Parity parity);
std::optional<platform::Parity> ParityOfValue(uint8_t value);
uint8_t StopSizeValue(platform::StopBits stopBits);
std::optional<platform::StopBits> StopBitsOfValue(uint8_t value);
}  // namespace comport

// IAC <verb> <option>.
std::string Negotiation(uint8_t verb, uint8_t option);
// IAC SB <option> <payload with IAC doubled> IAC SE.
std::string Subnegotiation(uint8_t option, std::string_view payload);
// A COM-PORT-OPTION subnegotiation: command byte, then its value.
std::string ComPortCommand(uint8_t command, std::string_view value);
// A 32-bit value of SET-BAUDRATE, most significant byte first, and back.
std::string BigEndian32(uint32_t value);
uint32_t ReadBigEndian32(std::string_view bytes);  // 0 unless exactly 4 bytes

// Data bytes on the wire: IAC doubled; unless the direction is binary, a CR that is not
// followed by LF travels as CR NUL (RFC 854), so that the peer passes it on unchanged.
std::string EncodeData(std::string_view data, bool binary);
// How many leading data bytes EncodeData(data, binary) has fully put into its first
// `wireBytes` bytes; `cut` tells whether the cut lies inside one byte's encoding.
size_t DataBytesWithin(std::string_view data, bool binary, size_t wireBytes, bool& cut);

// A command from the peer: a negotiation (verb and option) or a subnegotiation
// (verb kSb, option and payload with IAC undoubled).
struct Command {
  uint8_t verb = 0;
  uint8_t option = 0;
  std::string payload;
  bool operator==(const Command&) const = default;
};

// A piece of the peer's stream: data bytes, or a command when `command.verb` is set.
struct Piece {
  std::string data;
  Command command;
  bool IsCommand() const { return command.verb != 0; }
};

// Splits a byte stream from the peer into data and commands, in stream order (a speed
// change must fall between the bytes it came between). Keeps its state between calls, so
// a sequence cut across two reads is taken whole.
class Decoder {
 public:
  // Whether the peer sends binary: then CR NUL is two data bytes, else it stands for CR.
  void SetBinary(bool binary) { binary_ = binary; }
  // Appends the pieces of `bytes` to `pieces` and answers how many bytes it took: all of
  // them, or with `stopAfterCommand` those up to the end of the first command, so that
  // the caller can act on it (binary switched on or off) before the bytes that follow.
  size_t Feed(std::string_view bytes, std::vector<Piece>& pieces, bool stopAfterCommand = false);

  // Subnegotiation values longer than this are cut (RFC 2217's longest is a signature).
  static constexpr size_t kMaxPayload = 256;

 private:
  enum class State { Data, Cr, Iac, Verb, SbOption, Sb, SbIac };
  void AddData(char c, std::vector<Piece>& pieces);
  void AddCommand(Command command, std::vector<Piece>& pieces);
  void AddPayload(char c);

  State state_ = State::Data;
  bool binary_ = false;
  uint8_t verb_ = 0;
  Command sub_;
};

// A complete negotiation from a client that speaks Telnet: IAC WILL COM-PORT-OPTION or
// IAC DO <option>. Answers the offset of its IAC in `bytes`, or npos. A lone 0xFF (the
// letter "я" in windows-1251) never counts.
size_t FindClientNegotiation(std::string_view bytes);
// How many bytes at the end of `bytes` could be the start of such a sequence
// (IAC WILL or IAC DO without their option byte yet): 0 or 2.
size_t NegotiationPrefixAtEnd(std::string_view bytes);

}  // namespace telnet
