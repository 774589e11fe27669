#pragma once
// The converter's UDP socket: port 1500 on every IPv4 address, shared with the other
// converters of the same network namespace (SO_REUSEADDR: a broadcast reaches each of
// them), answering by limited broadcast, since the tool may sit in another subnet.
// It sends broadcasts: start it only inside scripts/netns or on a network meant for it.
#include <functional>
#include <memory>
#include <string>

#include "sim/converter-sim/converter_log.h"
#include "sim/converter-sim/discovery_responder.h"
#include "sim/converter-sim/event_loop.h"

namespace converter_sim {

class UdpDiscovery {
 public:
  // Called after a configuration was taken, with the converter's serial line as it was before.
  using ConfiguredHandler = std::function<void(const SerialLine& previous)>;

  // Binds port 1500 and watches it in `loop`; nullptr with the system's text on failure.
  static std::unique_ptr<UdpDiscovery> Open(ConverterState& state, std::string accessCode, EventLoop& loop,
                                            ConverterLog& log, std::string& error);
  ~UdpDiscovery();
  UdpDiscovery(const UdpDiscovery&) = delete;
  UdpDiscovery& operator=(const UdpDiscovery&) = delete;

  void OnConfigured(ConfiguredHandler handler) { configured_ = std::move(handler); }

 private:
  UdpDiscovery(int fd, ConverterState& state, std::string accessCode, EventLoop& loop, ConverterLog& log);
  void Readable();

  int fd_;
  ConverterState& state_;
  DiscoveryResponder responder_;
  EventLoop& loop_;
  ConverterLog& log_;
  ConfiguredHandler configured_;
};

}  // namespace converter_sim
