// display-sim: a virtual two-row, twenty-column customer display on a pseudo-terminal or
// a loopback TCP port, with the loader the firmware upload talks to.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/atomic_file.h"
#include "platform/closed_pipe.h"
#include "sim/common/standin_support.h"
#include "sim/display-sim/event_log.h"
#include "sim/display-sim/pty_endpoint.h"
#include "sim/display-sim/sim_options.h"
#include "sim/display-sim/tcp_endpoint.h"
#include "sim/display-sim/terminal_view.h"
#include "sim/display-sim/virtual_display.h"

namespace display_sim {
namespace {

class Session {
 public:
  Session(const SimOptions& options, VirtualDisplay& display, int logFd)
      : options_(options), display_(display), logFd_(logFd) {
    if (!options.quiet) view_ = std::make_unique<TerminalView>(stdout);
  }

  void Publish() {
    bool redraw = false;
    for (const DisplayEvent& event : display_.TakeEvents()) {
      if (event.kind == DisplayEvent::Kind::Frame || event.kind == DisplayEvent::Kind::PartialFrame) ++frames_;
      if (event.kind != DisplayEvent::Kind::Note) redraw = true;
      Log(event);
      if (event.kind == DisplayEvent::Kind::LoaderLeft) DumpFlash();
    }
    if (redraw && view_) view_->Show(display_.Glass(), Status());
  }

  void Log(const DisplayEvent& event) {
    if (logFd_ < 0) return;
    const std::string line = FormatLogLine(event, LogTimestamp(std::chrono::system_clock::now()));
    if (write(logFd_, line.data(), line.size()) < 0) std::perror("display-sim: log");
  }

  void LogNote(const std::string& text) {
    DisplayEvent note;
    note.note = text;
    Log(note);
  }

  void DumpFlash() {
    if (options_.flashDump.empty()) return;
    std::string error;
    if (!platform::WriteFileAtomically(options_.flashDump, display_.Flash(), error)) {
      std::fprintf(stderr, "display-sim: cannot write %s: %s\n", options_.flashDump.c_str(), error.c_str());
      LogNote("flash dump failed: " + error);
    } else {
      LogNote("flash written to " + options_.flashDump);
    }
  }

  void ShowFirst() {
    if (view_) view_->Show(display_.Glass(), Status());
  }

 private:
  std::string Status() const {
    const bool loader = display_.CurrentMode() == Mode::Loader;
    return std::string(loader ? "loader" : "running") + " at " + std::to_string(display_.Framing().baudRate) +
           " bit/s, frames received: " + std::to_string(frames_);
  }

  const SimOptions& options_;
  VirtualDisplay& display_;
  int logFd_;
  std::unique_ptr<TerminalView> view_;
  size_t frames_ = 0;
};

// How long the loop may sleep: until the display's next deadline, or until the line stirs.
int WaitMs(const VirtualDisplay& display) {
  auto deadline = display.NextDeadline();
  if (!deadline) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60000));
}

int Run(const SimOptions& options) {
  DisplaySettings settings;
  settings.baudRate = options.baudRate;
  settings.faults = options.faults;
  if (!options.flashLoad.empty()) {
    std::string error;
    if (!standin::ReadFlashFile(options.flashLoad, settings.flash, error)) {
      std::fprintf(stderr, "display-sim: cannot read %s: %s\n", options.flashLoad.c_str(), error.c_str());
      return 1;
    }
  }

  int logFd = -1;
  if (!options.logPath.empty()) {
    logFd = open(options.logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (logFd < 0) {
      std::perror(("display-sim: " + options.logPath).c_str());
      return 1;
    }
  }

  // Signals arrive as readable data, so the loop ends cleanly between two steps.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSignals, s);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  platform::IgnoreClosedPipes();
  const int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);

  std::string error;
  std::unique_ptr<LineEndpoint> line;
  if (!options.ptyLink.empty()) line = PtyEndpoint::Open(options.ptyLink, error);
  else line = TcpEndpoint::Listen(options.tcpPort, error);
  if (!line || signals < 0) {
    std::fprintf(stderr, "display-sim: %s\n", line ? "cannot watch signals" : error.c_str());
    if (logFd >= 0) close(logFd);
    return 1;
  }
  // The first line of output is what a driver is to be configured with.
  std::printf("%s\n", line->Address().c_str());
  std::fflush(stdout);

  VirtualDisplay display(std::move(settings));
  Session session(options, display, logFd);
  session.LogNote("display-sim on " + line->Address() + " at " + std::to_string(options.baudRate) + " bit/s");
  session.ShowFirst();

  for (;;) {
    std::vector<pollfd> set = line->PollSet();
    set.push_back(pollfd{signals, POLLIN, 0});
    if (poll(set.data(), set.size(), WaitMs(display)) < 0 && errno != EINTR) break;
    if (set.back().revents & POLLIN) break;
    set.pop_back();

    LineInput input = line->Service(set);
    const Instant now = Clock::now();
    display.Receive(input.bytes, now, input.sender);
    display.Tick(now);
    if (std::string replies = display.TakeDueReplies(now); !replies.empty()) line->Write(replies);
    session.Publish();
  }

  session.DumpFlash();
  session.LogNote("display-sim stopped");
  line.reset();  // removes the link
  if (logFd >= 0) close(logFd);
  close(signals);
  return 0;
}

}  // namespace
}  // namespace display_sim

int main(int argc, char** argv) {
  return standin::Main<display_sim::SimOptions>("display-sim", argc, argv, display_sim::ParseOptions, display_sim::UsageText, display_sim::Run);
}
