#pragma once
// Where the display's line comes in: a pseudo-terminal or a TCP listener. The main loop
// polls the descriptors an endpoint names, then lets it read.
#include <poll.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/display-sim/line_framing.h"

namespace display_sim {

struct LineInput {
  std::string bytes;
  std::optional<LineFraming> sender;  // the framing of the sender's line, when known
};

class LineEndpoint {
 public:
  virtual ~LineEndpoint() = default;
  // What to tell the user: the path to configure, or address:port.
  virtual std::string Address() const = 0;
  virtual std::vector<pollfd> PollSet() = 0;
  // Handles what poll reported for the PollSet and reads what came in.
  virtual LineInput Service(const std::vector<pollfd>& ready) = 0;
  virtual void Write(std::string_view bytes) = 0;
};

}  // namespace display_sim
