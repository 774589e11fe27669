#pragma once
// The verdicts of displayctl check, worded: a table for people, JSON for scripts.
#include <ostream>
#include <string>
#include <vector>

#include "cli/settings_check.h"

namespace cli {

// Why a serial device does not open, in words a technician can act on (empty when it does).
std::string DeviceMessage(const platform::SerialProbe& probe);

void PrintCheckTable(std::ostream& out, const std::vector<DisplayVerdict>& verdicts, bool connected);
void PrintCheckJson(std::ostream& out, const std::string& settingsPath, const std::vector<DisplayVerdict>& verdicts,
                    bool connected);

}  // namespace cli
