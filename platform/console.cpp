#include "platform/console.h"

#include "platform/crypto.h"

namespace platform::console::detail {

bool ReadSecretBytes(const std::function<int()>& next, std::string& line) {
  crypto::Wipe(line);
  bool any = false;
  for (int c = next(); c >= 0; c = next()) {
    any = true;
    if (c == '\n') break;
    crypto::AppendSecret(line, static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

}  // namespace platform::console::detail
