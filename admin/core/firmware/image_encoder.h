#pragma once
// The maker's side of the encoded firmware kind: Intel HEX text in the ANSI code page,
// passed through XorScramble with the firmware key, as Base64 text in lines of 76.
#include <string>
#include <string_view>

namespace admin::firmware {

// `hexFileBytes` is read as a text file (byte-order mark or ANSI code page).
std::string EncodeFirmwareFile(std::string_view hexFileBytes, std::string_view fileKey);

}  // namespace admin::firmware
