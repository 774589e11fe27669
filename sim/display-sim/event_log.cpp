#include "sim/display-sim/event_log.h"

#include <time.h>

#include <cstdio>

namespace display_sim {

std::string LogTimestamp(std::chrono::system_clock::time_point time) {
  const auto sinceEpoch = time.time_since_epoch();
  const time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
  tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
  return text;
}

std::string FormatLogLine(const DisplayEvent& event, const std::string& timestamp) {
  using Kind = DisplayEvent::Kind;
  std::string line = timestamp + " ";
  if (event.kind == Kind::Frame || event.kind == Kind::PartialFrame) {
    line += event.kind == Kind::Frame ? "frame" : "partial " + std::to_string(event.bytes) + "/" + std::to_string(kFrameSize);
    line += " |" + event.rows[0] + "|" + event.rows[1] + "|";
    if (!event.note.empty()) line += " " + event.note;
  } else {
    line += event.note;
  }
  return line + "\n";
}

}  // namespace display_sim
