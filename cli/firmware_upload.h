#pragma once
// displayctl firmware upload: the firmware command's upload, in a file of its own.
#include <string>
#include <vector>

namespace cli {

// The upload's usage line and its options, for the firmware command's usage.
std::string FirmwareUploadUsage();
std::string FirmwareUploadDetails();

// The words after "firmware upload".
int FirmwareUpload(const std::vector<std::string>& args);

}  // namespace cli
