#pragma once
// A virtual display inside the converter, on its serial side. It hears the converter's
// bytes with the converter's current framing, so a speed that does not match the
// display's garbles them, as on a real line.
#include <string>

#include "sim/converter-sim/converter_log.h"
#include "sim/converter-sim/serial_side.h"
#include "sim/display-sim/virtual_display.h"

namespace converter_sim {

class DisplaySide final : public SerialSide {
 public:
  // `flashDump`: written after every loader exit and when the side ends; may be empty.
  DisplaySide(display_sim::DisplaySettings settings, SerialLine line, std::string flashDump, ConverterLog& log);
  ~DisplaySide() override;

  void Attach(EventLoop& loop, Sink sink) override;
  void Write(std::string_view bytes) override;
  bool Apply(const SerialLine& line) override;
  std::string Describe() const override;

  const display_sim::VirtualDisplay& Display() const { return display_; }

 private:
  void Deliver(display_sim::Instant now);
  void DumpFlash();

  display_sim::VirtualDisplay display_;
  SerialLine line_;
  std::string flashDump_;
  ConverterLog& log_;
  Sink sink_;
};

}  // namespace converter_sim
