#include "platform/registry_value.h"

namespace platform {

std::optional<std::string> RegistryString(RegistryRoot, const std::string&, const std::string&, RegistryView) {
  return std::nullopt;
}

}  // namespace platform
