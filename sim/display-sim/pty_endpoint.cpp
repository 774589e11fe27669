#include "sim/display-sim/pty_endpoint.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/serial_custom_speed_posix.h"

namespace display_sim {
namespace {

// Points `link` at `target`, replacing an old symbolic link (of a run that was killed)
// but nothing else.
bool MakeLink(const std::string& target, const std::string& link, std::string& error) {
  struct stat st {};
  if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    error = link + " exists and is not a symbolic link";
    return false;
  }
  const std::string temporary = link + ".display-sim-" + std::to_string(getpid());
  unlink(temporary.c_str());
  if (symlink(target.c_str(), temporary.c_str()) != 0 || rename(temporary.c_str(), link.c_str()) != 0) {
    error = "cannot make the link " + link + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<PtyEndpoint> PtyEndpoint::Open(const std::string& link, std::string& error) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128] = {};
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) close(master);
    return nullptr;
  }
  // The line starts as a real display's would: raw, at no particular speed yet.
  termios tio{};
  tcgetattr(master, &tio);
  cfmakeraw(&tio);
  tcsetattr(master, TCSANOW, &tio);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  // While no process holds the slave open, the master reports a hang-up all the time;
  // watched edge-triggered it wakes the loop only when something happens on the line.
  int watch = epoll_create1(EPOLL_CLOEXEC);
  epoll_event event{};
  event.events = EPOLLIN | EPOLLET;
  if (watch < 0 || epoll_ctl(watch, EPOLL_CTL_ADD, master, &event) != 0) {
    error = std::string("cannot watch the pseudo-terminal: ") + std::strerror(errno);
    if (watch >= 0) close(watch);
    close(master);
    return nullptr;
  }
  if (!MakeLink(name, link, error)) {
    close(watch);
    close(master);
    return nullptr;
  }
  return std::unique_ptr<PtyEndpoint>(new PtyEndpoint(master, watch, name, link));
}

PtyEndpoint::PtyEndpoint(int master, int watch, std::string slavePath, std::string link)
    : master_(master), watch_(watch), slavePath_(std::move(slavePath)), link_(std::move(link)) {}

PtyEndpoint::~PtyEndpoint() {
  // Remove the link only while it is still ours.
  char target[256] = {};
  ssize_t n = readlink(link_.c_str(), target, sizeof target - 1);
  if (n > 0 && slavePath_ == std::string(target, static_cast<size_t>(n))) unlink(link_.c_str());
  close(watch_);
  close(master_);
}

std::vector<pollfd> PtyEndpoint::PollSet() { return {pollfd{watch_, POLLIN, 0}}; }

std::optional<LineFraming> PtyEndpoint::SenderFraming() const {
  termios tio{};
  int32_t baudRate = 0;
  if (tcgetattr(master_, &tio) != 0 || !platform::ReadCustomSpeed(master_, baudRate)) return std::nullopt;
  return LineFraming{baudRate, (tio.c_cflag & CSTOPB) ? 2 : 1};
}

LineInput PtyEndpoint::Service(const std::vector<pollfd>&) {
  LineInput input;
  // Take the wake-up first: whatever arrives after it wakes the loop again.
  epoll_event events[1];
  while (epoll_wait(watch_, events, 1, 0) > 0) {
  }
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      input.bytes.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN: all read; EIO: no process holds the slave open now, and what it wrote
    // before closing has been read.
    break;
  }
  // The settings the sender's line has now; they stay after it closes the slave.
  if (!input.bytes.empty()) input.sender = SenderFraming();
  return input;
}

void PtyEndpoint::Write(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // nobody reads: the bytes are lost, as on a wire
    }
  }
}

}  // namespace display_sim
