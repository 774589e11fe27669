#include "admin/core/discovery/discovery_endpoint.h"

#include "admin/core/discovery/datagrams.h"

namespace admin::discovery {
namespace {
std::string PortText() {
  std::string text = "UDP port ";
  text.append(std::to_string(kDiscoveryPort)).append(": ");
  return text;
}
}  // namespace

bool UdpDiscoveryEndpoint::Open(std::string& error) {
  if (socket_.Open(kDiscoveryPort, error)) return true;
  error.insert(0, PortText());
  return false;
}

void UdpDiscoveryEndpoint::Close() { socket_.Close(); }

bool UdpDiscoveryEndpoint::Broadcast(std::string_view bytes, std::string& error) {
  if (!socket_.IsOpen()) {
    error = PortText() + "the endpoint is not open";
    return false;
  }
  if (socket_.Broadcast(bytes, kDiscoveryPort, error)) return true;
  std::string message = PortText();
  message.append("sending to ").append(kBroadcastAddress).append(" failed: ").append(error);
  error = std::move(message);
  return false;
}

std::optional<std::string> UdpDiscoveryEndpoint::Receive() {
  std::string datagram;
  platform::UdpPeer from;  // the sender is not looked at
  std::string error;
  // A receive that fails brings no datagram; the search goes on without it.
  if (socket_.Receive(datagram, from, error) != platform::UdpSocket::Received::Datagram) return std::nullopt;
  return datagram;
}

}  // namespace admin::discovery
