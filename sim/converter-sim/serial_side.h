#pragma once
// The converter's serial side: where the bytes of the TCP client go and where the
// display's answers come from. Either a display inside this process or a serial device.
#include <functional>
#include <string>
#include <string_view>

#include "sim/converter-sim/converter_state.h"
#include "sim/converter-sim/event_loop.h"

namespace converter_sim {

class SerialSide {
 public:
  using Sink = std::function<void(std::string_view)>;
  virtual ~SerialSide() = default;

  // Watches what it needs in `loop`; the display's bytes go to `sink`.
  virtual void Attach(EventLoop& loop, Sink sink) = 0;
  // Puts bytes on the line with its current framing.
  virtual void Write(std::string_view bytes) = 0;
  // Changes the framing; false when the line cannot take it (it then stays as it was).
  virtual bool Apply(const SerialLine& line) = 0;
  // Where the display is, for the user.
  virtual std::string Describe() const = 0;
};

}  // namespace converter_sim
