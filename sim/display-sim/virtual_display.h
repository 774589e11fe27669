#pragma once
// The virtual customer display without any I/O: bytes and the time they came in, the
// framing the sender's line had; out come the replies, the screen, the flash and events
// for the log. Running, it shows 40-byte frames; the restart request switches it into
// its loader, "EeX" back.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/settings_ini.h"
#include "sim/display-sim/fault_plan.h"
#include "sim/display-sim/frame_assembler.h"
#include "sim/display-sim/line_framing.h"
#include "sim/display-sim/loader.h"
#include "sim/display-sim/screen.h"

namespace display_sim {

enum class Mode { Running, Loader };

struct DisplayEvent {
  enum class Kind { Frame, PartialFrame, Note, LoaderEntered, LoaderLeft };
  Kind kind = Kind::Note;
  Instant when{};
  std::string rows[2];  // the screen after a frame, as UTF-8
  size_t bytes = 0;     // bytes of a frame
  std::string note;     // the text of a note; for a frame, why it shows garbage
};

struct DisplaySettings {
  int32_t baudRate = settings_ini::kDeliveredBaudRate;
  std::vector<Fault> faults;
  std::string flash;  // initial content; shorter than 8 KiB: the rest is erased
};

class VirtualDisplay {
 public:
  explicit VirtualDisplay(DisplaySettings settings);

  // Bytes that came in together at `now`. `sender` is the framing of the sender's line
  // when the line can tell it (a pseudo-terminal can, a socket cannot).
  void Receive(std::string_view bytes, Instant now, std::optional<LineFraming> sender = std::nullopt);
  // Lets time pass: idle gaps end frames, a late restart happens.
  void Tick(Instant now);
  // The next moment Tick or TakeDueReplies has work, if any.
  std::optional<Instant> NextDeadline() const;
  // Reply bytes due by `now`, in order.
  std::string TakeDueReplies(Instant now);
  std::vector<DisplayEvent> TakeEvents();

  Mode CurrentMode() const { return mode_; }
  // The framing the display reads with now: its own speed, or the loader's.
  LineFraming Framing() const;
  const Screen& Glass() const { return screen_; }
  const std::string& Flash() const { return flash_; }

 private:
  void RunningBytes(std::string_view bytes, Instant now);
  void ShowFrame(const AssembledFrame& frame);
  void EnterLoader(Instant now);
  void Note(Instant now, std::string text, DisplayEvent::Kind kind = DisplayEvent::Kind::Note);

  int32_t baudRate_;
  Mode mode_ = Mode::Running;
  Screen screen_;
  std::string flash_;
  FaultPlan faults_;
  FrameAssembler frames_;
  Loader loader_;
  std::optional<Instant> loaderStart_;  // a late restart in progress
  std::string frameNote_;               // why the frame being assembled is garbage
  std::string lastMismatch_;
  std::multimap<Instant, std::string> replies_;
  std::vector<DisplayEvent> events_;
};

}  // namespace display_sim
