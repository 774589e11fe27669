#pragma once
// The tool's end of the converter search: one UDP socket on port 1500 of every local
// IPv4 address, allowed to broadcast. Every datagram that arrives, the tool's own
// broadcasts included, goes to the handler on the thread that owns the endpoint, from
// that thread's event loop.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QUdpSocket;

namespace admin::discovery {

class DiscoveryEndpoint {
 public:
  using DatagramHandler = std::function<void(const std::string& datagram)>;

  explicit DiscoveryEndpoint(DatagramHandler handler);
  ~DiscoveryEndpoint();
  DiscoveryEndpoint(const DiscoveryEndpoint&) = delete;
  DiscoveryEndpoint& operator=(const DiscoveryEndpoint&) = delete;

  // Binds port 1500 for this endpoint alone: if another program holds it, this fails
  // with the system's text instead of sharing the converters' answers with it.
  bool Open(std::string& error);
  void Close();
  bool IsOpen() const;

  // Sends to 255.255.255.255, port 1500. False with the system's text when it fails.
  bool Broadcast(std::string_view bytes, std::string& error);

  // The first probe, ten rounds of a 30 ms sleep and event processing, so that answers
  // to it are merged before the second probe leaves, then the second probe. Answers keep
  // arriving afterwards for as long as the endpoint is open.
  bool Search(std::string& error);

  // Runs the calling thread's event loop for about `milliseconds`.
  static void ProcessEventsFor(int milliseconds);

 private:
  void ReadPendingDatagrams();

  DatagramHandler handler_;
  std::unique_ptr<QUdpSocket> socket_;
};

}  // namespace admin::discovery
