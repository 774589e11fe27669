#include "platform/module_path.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <memory>

namespace platform {
namespace {
std::string DirectoryOfRealPath(const char* path) {
  if (path == nullptr || *path == '\0') return {};
  // realpath with a null buffer allocates what it needs: no length limit of ours.
  std::unique_ptr<char, decltype(&free)> real(realpath(path, nullptr), &free);
  if (!real) return {};
  std::string full = real.get();
  auto slash = full.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : full.substr(0, slash);
}
}  // namespace

std::string ModuleDirectory(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0) return {};
  return DirectoryOfRealPath(info.dli_fname);
}

std::string ExecutableDirectory() { return DirectoryOfRealPath("/proc/self/exe"); }

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

}  // namespace platform
