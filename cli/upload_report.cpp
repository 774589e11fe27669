#include "cli/upload_report.h"

#include <string>

#include "admin/core/firmware/loader_protocol.h"
#include "cli/text_columns.h"
#include "cli/translate.h"

namespace cli {
namespace {

namespace fw = admin::firmware;

constexpr int kBarWidth = 24;
// Plain lines of the writing step: one per this many blocks.
constexpr int kLineEvery = 16;

std::string StepName(fw::UploadStep step, int baudRate) {
  switch (step) {
    case fw::UploadStep::Restart:
      return Fill(Tr("restarting the display into its loader (%s bit/s)"), {std::to_string(baudRate)});
    case fw::UploadStep::Identify: return Tr("identifying the loader (115200 bit/s)");
    case fw::UploadStep::Erase: return Tr("erasing the memory");
    case fw::UploadStep::Write: return Tr("writing the blocks");
    case fw::UploadStep::Leave: return Tr("leaving programming mode");
  }
  return {};
}

}  // namespace

UploadProgress::UploadProgress(std::ostream& out, bool terminal, int baudRate)
    : out_(out), terminal_(terminal), baudRate_(baudRate) {}

void UploadProgress::Step(fw::UploadStep step) {
  step_ = step;
  if (terminal_) {
    drawnFilled_ = -1;  // the name changes: redraw
    DrawBar();
  } else {
    out_ << StepName(step, baudRate_) << "\n" << std::flush;
  }
}

void UploadProgress::Position(int position) {
  position_ = position;
  if (terminal_) {
    DrawBar();
  } else if (step_ == fw::UploadStep::Write && (position % kLineEvery == 0 || position == fw::kUploadProgressMax)) {
    out_ << Fill(Tr("written: %s/%s"), {std::to_string(position), std::to_string(fw::kUploadProgressMax)}) << "\n"
         << std::flush;
  }
}

void UploadProgress::DrawBar() {
  // Redrawn only when the bar grows or the step changes, so that a recording of the
  // terminal stays short.
  const int filled = position_ * kBarWidth / fw::kUploadProgressMax;
  if (filled == drawnFilled_ && position_ != fw::kUploadProgressMax) return;
  drawnFilled_ = filled;
  const std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
                           std::to_string(position_) + "/" + std::to_string(fw::kUploadProgressMax) + "  " +
                           StepName(step_, baudRate_);
  // Blanks over the rest of a longer line drawn before.
  out_ << "\r" << PadRight(line, drawnLength_) << std::flush;
  drawnLength_ = CharacterCount(line);
  barShown_ = true;
}

void UploadProgress::Finish() {
  if (barShown_) out_ << "\n" << std::flush;
  barShown_ = false;
}

std::size_t DataEndPastFlash(std::string_view image) {
  for (std::size_t i = image.size(); i > ::firmware::loader::kFlashSize; --i)
    if (image[i - 1] != '\xFF') return i;
  return 0;
}

}  // namespace cli
