#include "admin/core/firmware/image_encoder.h"

#include "admin/core/firmware/text_file.h"
#include "admin/core/base64.h"
#include "admin/core/scramble.h"
#include "platform/ansi.h"

namespace admin::firmware {

std::string EncodeFirmwareFile(std::string_view hexFileBytes, std::string_view fileKey) {
  constexpr std::size_t kLineLength = 76;
  const std::string ansi = platform::ansi::FromUtf8(DecodeTextFile(hexFileBytes));
  const std::string base64 = Base64Encode(XorScramble(ansi, fileKey));
  std::string out;
  out.reserve(base64.size() + base64.size() / kLineLength * 2 + 2);
  for (std::size_t i = 0; i < base64.size(); i += kLineLength) {
    out.append(base64, i, kLineLength);
    out += "\r\n";
  }
  return out;
}

}  // namespace admin::firmware
