#pragma once
// What a text sent from the command line has in common, whichever program sends it
// (displayctl send, onec-host send): how its line breaks are written, and what exit status
// the driver's answer gives.
#include <cstdint>
#include <string>

namespace cli {

// "\n" written as two characters is a line break; "\\" a backslash. Real line breaks stay.
std::string UnescapeLineBreaks(const std::string& text);

// The exit status for the driver's answer to a text: 0 only when it was sent, 8 when no
// display has the key, 1 for every other answer.
int SendExitStatus(int32_t result);

}  // namespace cli
