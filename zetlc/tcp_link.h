#pragma once
// A link through an Ethernet-to-serial converter over TCP. It starts plain: bytes go
// through as they are, which every converter understands. The first speed or parity
// setting offers the converter RFC 2217 (COM-PORT-OPTION) and binary transmission both
// ways; a converter that answers is spoken Telnet to from then on (0xFF doubled, settings
// as subnegotiations), one that does not stays a plain link whose line cannot be set.
//
// A converter may be hostile or broken: every call keeps its own deadline, answers to the
// converter's option requests are queued and never waited for, and both that queue and the
// bytes received but not read yet are capped. When either is full the link stops reading
// and leaves the rest in the socket, so that TCP holds the converter back.
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "platform/socket.h"
#include "zetlc/link.h"
#include "zetlc/telnet.h"
#include "zetlc/telnet_options.h"

namespace zetlc {

inline constexpr int kConnectWaitMs = 3000;      // as the driver waits for a converter
inline constexpr int kWritableWaitMs = 1000;     // a send gives up after this long without progress
inline constexpr int kNegotiationWaitMs = 1000;  // for the converter's answers, per offer or setting

// Received bytes that the caller has not read yet, at most.
inline constexpr size_t kReceiveCap = 64 * 1024;
// Answers owed to the converter, at most.
inline constexpr size_t kAnswerQueueCap = 4 * 1024;

class TcpLink final : public Link {
 public:
  // `host`: a dotted IPv4 address or a host name (first IPv4 address); port 1 to 65535.
  static int32_t Connect(const std::string& host, int32_t port, std::unique_ptr<Link>& link);
  ~TcpLink() override;

  int32_t Send(const uint8_t* bytes, int32_t count, int32_t& sent) override;
  int32_t Receive(uint8_t* buffer, int32_t capacity, int32_t& received) override;
  int32_t SetBitRate(int32_t bitRate) override;
  int32_t SetParity(platform::Parity parity) override;

  // For tests: what the negotiation agreed.
  bool SpeaksTelnet() const { return mode_ == Mode::Telnet; }
  bool ComPortAgreed() const { return options_.Enabled(telnet::Side::Local, telnet::kOptionComPort); }
  bool SendsBinary() const { return options_.Enabled(telnet::Side::Local, telnet::kOptionBinary); }
  bool ReceivesBinary() const { return options_.Enabled(telnet::Side::Remote, telnet::kOptionBinary); }
  // For tests: what the link holds in memory (taken in, not read yet, and answers owed).
  size_t HeldBytes() const { return inbox_.size() + received_.size() + answers_.size(); }

 private:
  using Clock = std::chrono::steady_clock;
  // Plain: bytes as they are. Negotiating: our offer is out, the converter has not answered
  // yet. Telnet: the converter answered.
  enum class Mode { Plain, Negotiating, Telnet };

  explicit TcpLink(platform::SocketHandle socket);

  void CloseSocket();
  void Negotiate();
  // Sends the answers owed, then `payload`, until `deadline`; with `stall`, the deadline
  // moves on with every byte that goes. `payloadSent`: how much of the payload went.
  int32_t SendWire(std::string_view payload, size_t& payloadSent, Clock::time_point deadline, bool stall);
  // Sends what it can of the answers owed, without waiting.
  void Flush();
  // Takes in what has arrived, without waiting, until `deadline`.
  void Pump(Clock::time_point deadline);
  // Moves bytes from the inbox into what the caller reads, handling the converter's commands.
  void Process();
  void ProcessTelnet();
  void ProcessNegotiating();
  // Puts what the caller has not read back in front of the inbox, to be taken in again in `mode`.
  void TakeInAgain(Mode mode);
  void Handle(const telnet::Command& command);
  // Pumps until `done` or the deadline; false when the deadline came first.
  template <typename Done>
  bool WaitUntil(Done done, Clock::time_point deadline);
  int32_t ComPortSetting(uint8_t command, const std::string& value);
  size_t Unread() const { return received_.size() - readFrom_; }
  bool AnswerQueueFull() const;

  platform::SocketHandle socket_;
  bool closed_ = false;
  bool negotiated_ = false;  // the offer was made (once per link)
  Mode mode_ = Mode::Plain;
  telnet::OptionTable options_;
  telnet::Decoder decoder_;  // the converter's Telnet stream
  telnet::Decoder scanner_;  // looks for the converter's answer while negotiating
  std::string inbox_;        // read from the socket, not taken in yet
  size_t inboxFrom_ = 0;
  std::string received_;     // data not read yet, from `readFrom_` on
  size_t readFrom_ = 0;
  std::string answers_;      // owed to the converter, in order
  std::map<uint8_t, std::string> replies_;  // the converter's last answer per COM-PORT command
};

}  // namespace zetlc
