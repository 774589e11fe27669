#pragma once
// One TCP client of the converter, without I/O. A client that does not negotiate gets the
// serial bytes plainly both ways (the driver is such a client). A client that sends a
// complete IAC WILL COM-PORT-OPTION or IAC DO <option> is spoken Telnet to from that
// point on: 0xFF doubled, binary transmission offered both ways and the COM-PORT-OPTION
// (RFC 2217) agreed, its settings applied to the serial side in the order they came
// between the data. Or, as many RFC 2217 servers do, the converter speaks Telnet from the
// first byte and sends its own option requests as the client connects.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sim/converter-sim/converter_state.h"
#include "zetlc/telnet.h"
#include "zetlc/telnet_options.h"

namespace converter_sim {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

struct SessionPeers {
  std::function<void(std::string_view)> toSerial;
  std::function<bool(const SerialLine&)> applyLine;  // false: the serial side refused it
  std::function<void(std::string_view)> toClient;
  std::function<void(const std::string&)> note;      // for the log; may be empty
};

class ComPortSession {
 public:
  // IAC WILL or IAC DO at the very end of a read waits this long for its option byte
  // before it is passed on as data.
  static constexpr std::chrono::milliseconds kPrefixHold{50};
  static constexpr char kSignature[] = "converter-sim";

  // With `telnetFirst`, the session speaks Telnet from the start.
  ComPortSession(SerialLine& line, SessionPeers peers, bool telnetFirst = false);

  // The client has connected: with telnetFirst, the converter's own requests go out
  // (IAC WILL ECHO, IAC WILL SUPPRESS-GO-AHEAD, IAC DO BINARY, IAC WILL BINARY).
  void Start();
  void FromClient(std::string_view bytes, Instant now);
  void FromSerial(std::string_view bytes);
  std::optional<Instant> Deadline() const;
  void Tick(Instant now);

  bool SpeaksTelnet() const { return telnet_; }
  bool ComPortAgreed() const { return options_.Enabled(telnet::Side::Remote, telnet::kOptionComPort); }

 private:
  void StartTelnet();
  void TelnetBytes(std::string_view bytes);
  void Negotiation(const telnet::Command& command);
  void ComPort(std::string_view payload);
  void Reply(uint8_t command, std::string_view value);
  bool Apply(const SerialLine& wanted);
  void Note(const std::string& text);

  SerialLine& line_;
  SessionPeers peers_;
  bool telnetFirst_;
  bool telnet_ = false;
  telnet::OptionTable options_;  // Local: ours (binary, echo); Remote: the client's (binary, COM-PORT)
  std::string held_;           // IAC WILL / IAC DO at the end of the last read
  Instant heldUntil_{};
  telnet::Decoder decoder_;
};

}  // namespace converter_sim
