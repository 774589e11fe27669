#pragma once
// The converter's side of the search protocol, without sockets: it answers the two search
// probes with its 35-byte report and takes a configuration datagram that names its MAC and
// carries the access code. Everything else it ignores without a word.
#include <string>
#include <string_view>

#include "sim/converter-sim/converter_state.h"

namespace converter_sim {

class DiscoveryResponder {
 public:
  DiscoveryResponder(ConverterState& state, std::string accessCode);

  enum class Outcome { Ignored, Reported, Configured };
  // One received datagram. Reported: `answer` holds the report to broadcast. Configured:
  // the address, mask and the converter's own serial line have taken the new values.
  Outcome Handle(std::string_view datagram, std::string& answer);

  // MAC, address, the TCP port, serial speed and line-control byte, mask: bytes 13-34
  // are laid out like bytes 18-39 of a configuration datagram.
  std::string Report() const;

 private:
  ConverterState& state_;
  std::string accessCode_;
};

}  // namespace converter_sim
