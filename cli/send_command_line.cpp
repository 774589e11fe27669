#include "cli/send_command_line.h"

#include "cli/command.h"
#include "driver/core/result_codes.h"

namespace cli {

std::string UnescapeLineBreaks(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
      out += text[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

int SendExitStatus(int32_t result) {
  switch (result) {
    case driver::core::kDone: return kExitOk;
    case driver::core::kNoSuchDisplay: return kExitNoSuchDisplay;
    default: return kExitFailed;
  }
}

}  // namespace cli
