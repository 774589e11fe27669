#include "admin/core/discovery/discovery_endpoint.h"

#include "admin/core/discovery/datagrams.h"

namespace admin::discovery {
namespace {
std::string PortText() { return "UDP port " + std::to_string(kDiscoveryPort) + ": "; }
}  // namespace

bool UdpDiscoveryEndpoint::Open(std::string& error) {
  if (socket_.Open(kDiscoveryPort, error)) return true;
  error = PortText() + error;
  return false;
}

void UdpDiscoveryEndpoint::Close() { socket_.Close(); }

bool UdpDiscoveryEndpoint::Broadcast(std::string_view bytes, std::string& error) {
  if (!socket_.IsOpen()) {
    error = PortText() + "the endpoint is not open";
    return false;
  }
  if (socket_.Broadcast(bytes, kDiscoveryPort, error)) return true;
  error = PortText() + "sending to " + kBroadcastAddress + " failed: " + error;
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
