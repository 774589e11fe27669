#include <dlfcn.h>
#include <stdlib.h>

#include <memory>

#include "platform/com/server_module.h"

namespace com {

std::string ServerModulePath(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') return {};
  std::unique_ptr<char, decltype(&free)> real(realpath(info.dli_fname, nullptr), &free);
  return real ? std::string(real.get()) : std::string();
}

}  // namespace com
