#pragma once
// The lines display-sim appends to its log: one per frame (time, both rows as UTF-8)
// and one per note. A frame line reads
//   2024-05-06 12:34:56.789 frame |.....Товар тест.....|1х2.34........567.89|
// with exactly twenty characters between the bars; a frame cut short by an idle gap says
// "partial 39/40" instead of "frame"; a frame read with the wrong line settings carries
// the reason after the last bar.
#include <chrono>
#include <string>

#include "sim/display-sim/virtual_display.h"

namespace display_sim {

// Local wall-clock time with milliseconds, as the log shows it.
std::string LogTimestamp(std::chrono::system_clock::time_point time);

std::string FormatLogLine(const DisplayEvent& event, const std::string& timestamp);

}  // namespace display_sim
