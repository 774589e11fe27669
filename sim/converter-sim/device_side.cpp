#include "sim/converter-sim/device_side.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/serial_custom_speed_posix.h"
#include "platform/serial_termios_posix.h"
#include "sim/common/standin_support.h"

namespace converter_sim {
namespace {

constexpr std::chrono::milliseconds kWriteWait{1000};

platform::SerialSettings Settings(const SerialLine& line) {
  platform::SerialSettings s;
  s.baudRate = line.baudRate;
  s.dataBits = DataBitsOf(line);
  s.parity = ParityOf(line);
  s.stopBits = StopBitsOf(line);
  return s;  // no flow control
}

}  // namespace

std::unique_ptr<DeviceSide> DeviceSide::Open(const std::string& path, const SerialLine& line, ConverterLog& log,
                                             std::string& error) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  ioctl(fd, TIOCEXCL);
  std::unique_ptr<DeviceSide> side(new DeviceSide(fd, path, log));
  if (!side->Apply(line)) {
    error = "cannot set " + path + " to " + converter_sim::Describe(line);
    return nullptr;
  }
  return side;
}

DeviceSide::~DeviceSide() {
  if (loop_) loop_->Unwatch(fd_);
  ioctl(fd_, TIOCNXCL);
  close(fd_);
}

void DeviceSide::Attach(EventLoop& loop, Sink sink) {
  loop_ = &loop;
  sink_ = std::move(sink);
  loop.Watch(fd_, POLLIN, [this](short revents) { Readable(revents); });
}

void DeviceSide::Readable(short revents) {
  char buffer[4096];
  const ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    if (sink_) sink_(std::string_view(buffer, static_cast<size_t>(n)));
    return;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
    // The display went away (display-sim ended): stop listening instead of spinning.
    log_.Note("the serial device " + path_ + " hung up");
    loop_->Unwatch(fd_);
  }
}

void DeviceSide::Write(std::string_view bytes) {
  // One bound for the whole write, however often it is interrupted.
  const auto deadline = std::chrono::steady_clock::now() + kWriteWait;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && standin::WaitWritable(fd_, deadline)) continue;
    log_.Note("lost " + std::to_string(bytes.size() - done) + " bytes: the serial device takes no more");
    return;
  }
}

bool DeviceSide::Apply(const SerialLine& line) {
  termios tio{};
  if (tcgetattr(fd_, &tio) != 0 || !platform::SettingsToTermios(Settings(line), tio)) return false;
  // What is queued goes out with the old framing first.
  if (tcsetattr(fd_, TCSADRAIN, &tio) != 0) return false;
  int32_t now = 0;
  if ((!platform::ReadCustomSpeed(fd_, now) || now != line.baudRate) && !platform::WriteCustomSpeed(fd_, line.baudRate))
    return false;
  return true;
}

}  // namespace converter_sim
