#include "sim/converter-sim/converter_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/display-sim/event_log.h"

namespace converter_sim {

ConverterLog::~ConverterLog() {
  if (fd_ >= 0) close(fd_);
}

bool ConverterLog::Open(const std::string& path, std::string& error) {
  fd_ = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) error = path + ": " + std::strerror(errno);
  return fd_ >= 0;
}

void ConverterLog::Note(const std::string& text) {
  display_sim::DisplayEvent note;
  note.note = text;
  Event(note);
}

void ConverterLog::Event(const display_sim::DisplayEvent& event) {
  if (fd_ < 0) return;
  const std::string line =
      display_sim::FormatLogLine(event, display_sim::LogTimestamp(std::chrono::system_clock::now()));
  if (write(fd_, line.data(), line.size()) < 0) {
    // A log that cannot be written is not worth stopping the converter for.
  }
}

}  // namespace converter_sim
