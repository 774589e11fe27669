#include "sim/converter-sim/display_side.h"

#include "platform/atomic_file.h"

namespace converter_sim {

DisplaySide::DisplaySide(display_sim::DisplaySettings settings, SerialLine line, std::string flashDump,
                         ConverterLog& log)
    : display_(std::move(settings)), line_(line), flashDump_(std::move(flashDump)), log_(log) {}

DisplaySide::~DisplaySide() { DumpFlash(); }

void DisplaySide::Attach(EventLoop& loop, Sink sink) {
  sink_ = std::move(sink);
  loop.AddTimer([this] { return display_.NextDeadline(); },
                [this](LoopClock::time_point now) {
                  display_.Tick(now);
                  Deliver(now);
                });
}

void DisplaySide::Write(std::string_view bytes) {
  const auto now = display_sim::Clock::now();
  display_.Receive(bytes, now, display_sim::LineFraming{line_.baudRate, StopBitsOf(line_) == platform::StopBits::Two ? 2 : 1});
  Deliver(now);
}

bool DisplaySide::Apply(const SerialLine& line) {
  line_ = line;
  return true;
}

std::string DisplaySide::Describe() const { return "an in-process display"; }

void DisplaySide::Deliver(display_sim::Instant now) {
  const std::string replies = display_.TakeDueReplies(now);
  if (!replies.empty() && sink_) sink_(replies);
  for (const display_sim::DisplayEvent& event : display_.TakeEvents()) {
    log_.Event(event);
    if (event.kind == display_sim::DisplayEvent::Kind::LoaderLeft) DumpFlash();
  }
}

void DisplaySide::DumpFlash() {
  if (flashDump_.empty()) return;
  std::string error;
  if (platform::WriteFileAtomically(flashDump_, display_.Flash(), error)) log_.Note("flash written to " + flashDump_);
  else log_.Note("flash dump failed: " + error);
}

}  // namespace converter_sim
