#include "sim/display-sim/virtual_display.h"

#include <algorithm>
#include <utility>

namespace display_sim {
namespace lp = firmware::loader;

VirtualDisplay::VirtualDisplay(DisplaySettings settings)
    : baudRate_(settings.baudRate),
      flash_(std::move(settings.flash)),
      faults_(std::move(settings.faults)),
      frames_(IdleGap(settings.baudRate)),
      loader_(flash_, faults_) {
  if (flash_.size() > lp::kFlashSize) flash_.resize(lp::kFlashSize);
  flash_.resize(lp::kFlashSize, '\xFF');
}

LineFraming VirtualDisplay::Framing() const {
  return {mode_ == Mode::Loader ? lp::kLoaderBaudRate : baudRate_, 1};
}

void VirtualDisplay::Receive(std::string_view bytes, Instant now, std::optional<LineFraming> sender) {
  Tick(now);
  if (bytes.empty()) return;
  const LineFraming own = Framing();
  std::string received(bytes);
  std::string mismatch;
  if (sender && !(*sender == own)) {
    received = ReceiveWithFraming(bytes, *sender, own);
    mismatch = "line mismatch: the sender uses " + Describe(*sender) + "; the display reads " + Describe(own);
  }
  if (mismatch != lastMismatch_) {
    Note(now, mismatch.empty() ? "line settings match again: " + Describe(own) : mismatch);
    lastMismatch_ = mismatch;
  }
  if (mode_ == Mode::Running) {
    if (!mismatch.empty()) frameNote_ = mismatch;
    RunningBytes(received, now);
    return;
  }

  LoaderOutcome outcome = loader_.Receive(received, now);
  for (auto& note : outcome.notes) Note(now, std::move(note));
  for (auto& reply : outcome.replies) replies_.emplace(now + reply.delay, std::move(reply.bytes));
  if (outcome.left) {
    mode_ = Mode::Running;
    frames_.SetIdleGap(IdleGap(baudRate_));
    frames_.Reset();
    Note(now, "running again at " + std::to_string(baudRate_) + " bit/s", DisplayEvent::Kind::LoaderLeft);
    // The firmware is starting; what came with the exit request is lost.
    if (outcome.consumed < received.size())
      Note(now, "lost " + std::to_string(received.size() - outcome.consumed) + " bytes while restarting");
  }
}

void VirtualDisplay::RunningBytes(std::string_view bytes, Instant now) {
  for (const AssembledFrame& frame : frames_.Receive(bytes, now)) {
    if (mode_ != Mode::Running || loaderStart_) break;  // restarting: the rest is lost
    if (frame.Complete() && std::equal(frame.bytes.begin(), frame.bytes.end(), lp::kRestartRequest.begin())) {
      const std::optional<Fault> fault = faults_.Next(LoaderStep::Restart);
      if (!fault) {
        EnterLoader(now);
        break;
      }
      Note(now, std::string("restart request meets fault ") + KindName(fault->kind));
      if (fault->kind == FaultKind::Late) {
        loaderStart_ = now + fault->delay;
        continue;
      }
    }
    ShowFrame(frame);
  }
  if (mode_ == Mode::Running && !loaderStart_ && !frames_.Deadline()) frameNote_.clear();
}

void VirtualDisplay::ShowFrame(const AssembledFrame& frame) {
  screen_.Show(frame.bytes);
  DisplayEvent event;
  event.kind = frame.Complete() ? DisplayEvent::Kind::Frame : DisplayEvent::Kind::PartialFrame;
  event.when = frame.when;
  event.rows[0] = screen_.RowText(0);
  event.rows[1] = screen_.RowText(1);
  event.bytes = frame.bytes.size();
  event.note = frameNote_;
  events_.push_back(std::move(event));
}

void VirtualDisplay::EnterLoader(Instant now) {
  mode_ = Mode::Loader;
  loaderStart_.reset();
  frames_.Reset();
  frameNote_.clear();
  loader_.Reset();
  Note(now, "loader started at " + std::to_string(lp::kLoaderBaudRate) + " bit/s", DisplayEvent::Kind::LoaderEntered);
}

void VirtualDisplay::Tick(Instant now) {
  if (loaderStart_ && now >= *loaderStart_) EnterLoader(*loaderStart_);
  if (mode_ != Mode::Running) return;
  if (auto cut = frames_.Expire(now)) {
    ShowFrame(*cut);
    frameNote_.clear();
  }
}

std::optional<Instant> VirtualDisplay::NextDeadline() const {
  std::optional<Instant> next = frames_.Deadline();
  auto earliest = [&](Instant t) { next = next ? std::min(*next, t) : t; };
  if (loaderStart_) earliest(*loaderStart_);
  if (!replies_.empty()) earliest(replies_.begin()->first);
  return next;
}

std::string VirtualDisplay::TakeDueReplies(Instant now) {
  std::string due;
  while (!replies_.empty() && replies_.begin()->first <= now) {
    due += replies_.begin()->second;
    replies_.erase(replies_.begin());
  }
  return due;
}

std::vector<DisplayEvent> VirtualDisplay::TakeEvents() { return std::exchange(events_, {}); }

void VirtualDisplay::Note(Instant now, std::string text, DisplayEvent::Kind kind) {
  DisplayEvent event;
  event.kind = kind;
  event.when = now;
  event.note = std::move(text);
  events_.push_back(std::move(event));
}

}  // namespace display_sim
