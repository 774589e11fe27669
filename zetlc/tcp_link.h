#pragma once
// A link through an Ethernet-to-serial converter over TCP. It starts plain: bytes go
// through as they are, which every converter understands. The first speed or parity
// setting offers the converter RFC 2217 (COM-PORT-OPTION) and binary transmission both
// ways; a converter that agrees is spoken Telnet to from then on (0xFF doubled, settings
// as subnegotiations), one that does not stays a plain link whose line cannot be set.
#include <map>
#include <memory>
#include <string>

#include "platform/socket.h"
#include "zetlc/link.h"
#include "zetlc/telnet.h"

namespace zetlc {

inline constexpr int kConnectWaitMs = 3000;      // as the driver waits for a converter
inline constexpr int kWritableWaitMs = 1000;     // per wait while sending
inline constexpr int kNegotiationWaitMs = 1000;  // for the converter's answers

class TcpLink final : public Link {
 public:
  // `host`: a dotted IPv4 address or a host name (first IPv4 address); port 1 to 65535.
  static int32_t Connect(const std::string& host, int32_t port, std::unique_ptr<Link>& link);
  ~TcpLink() override;

  int32_t Send(const uint8_t* bytes, int32_t count, int32_t& sent) override;
  int32_t Receive(uint8_t* buffer, int32_t capacity, int32_t& received) override;
  int32_t SetBitRate(int32_t bitRate) override;
  int32_t SetParity(int32_t parity) override;

  // For tests: what the negotiation agreed.
  bool SpeaksTelnet() const { return telnet_; }
  bool ComPortAgreed() const { return comPort_; }
  bool SendsBinary() const { return sendBinary_; }
  bool ReceivesBinary() const { return receiveBinary_; }

 private:
  explicit TcpLink(platform::SocketHandle socket) : socket_(socket) {}

  void CloseSocket();
  void Negotiate();
  // Sends wire bytes with bounded waits; the number that went out.
  int32_t SendWire(std::string_view wire, size_t& wireSent);
  // Takes in what has arrived, without waiting.
  void Pump();
  void Take(std::string_view raw);
  void Handle(const telnet::Command& command);
  template <typename Done>
  bool WaitUntil(Done done, int timeoutMs);
  int32_t ComPortSetting(uint8_t command, const std::string& value);

  platform::SocketHandle socket_;
  bool closed_ = false;
  bool negotiated_ = false;   // the offer was made (once per link)
  bool negotiating_ = false;  // waiting for the first answer
  bool telnet_ = false;
  bool comPort_ = false;
  bool sendBinary_ = false;
  bool receiveBinary_ = false;
  int answers_ = 0;           // bit per offer answered: COM-PORT, WILL BINARY, DO BINARY
  std::string beforeAnswer_;  // arrived while negotiating, before the converter's first answer
  telnet::Decoder decoder_;
  std::string received_;      // data not read yet, from `readFrom_` on
  size_t readFrom_ = 0;
  std::map<uint8_t, std::string> replies_;  // the converter's last answer per COM-PORT command
};

}  // namespace zetlc
