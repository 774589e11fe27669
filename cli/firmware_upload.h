#pragma once
// displayctl firmware upload: the firmware command's upload, in a file of its own.
#include <string>
#include <vector>

namespace cli {

inline constexpr char kFirmwareUploadUsage[] =
    "firmware upload FILE (--port DEV | --host HOST [--tcp-port N]) [--baud N] [--fast]\n"
    "                       write a firmware file into a display through its loader";

// The words after "firmware upload".
int FirmwareUpload(const std::vector<std::string>& args);

}  // namespace cli
