#pragma once
// The tool's end of the converter search: one UDP socket on port 1500 of every local IPv4
// address, allowed to broadcast. It receives everything that arrives there, the tool's own
// broadcasts included. A window wakes on the socket in its own event loop and reads what
// has come, so that datagrams are handled on the window's thread.
#include <optional>
#include <string>
#include <string_view>

#include "platform/udp.h"

namespace admin::discovery {

// What the search window and displayctl need of the endpoint; tests put a recorder in its place.
class DiscoveryEndpoint {
 public:
  virtual ~DiscoveryEndpoint() = default;
  // Binds port 1500 for this endpoint alone: a port another program holds is reported with
  // the system's text rather than shared.
  virtual bool Open(std::string& error) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Sends to 255.255.255.255, port 1500. False with the system's text when it fails.
  virtual bool Broadcast(std::string_view bytes, std::string& error) = 0;
  // The next datagram that has come, without waiting; nothing when none waits.
  virtual std::optional<std::string> Receive() = 0;
};

// The endpoint on the system's UDP socket.
class UdpDiscoveryEndpoint : public DiscoveryEndpoint {
 public:
  bool Open(std::string& error) override;
  void Close() override;
  bool IsOpen() const override { return socket_.IsOpen(); }
  bool Broadcast(std::string_view bytes, std::string& error) override;
  std::optional<std::string> Receive() override;

  // The socket to wake on, and to wait on where there is no event loop.
  platform::UdpSocket& Socket() { return socket_; }

 private:
  platform::UdpSocket socket_;
};

}  // namespace admin::discovery
