#include "platform/library.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary::~SharedLibrary() { Close(); }

bool SharedLibrary::Open(const std::string& path, std::string& error) {
  Close();
  // A name without a slash would be searched on the library path; only the given file will do.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* text = dlerror();
    error = text != nullptr ? text : "cannot load " + path;
    return false;
  }
  return true;
}

void* SharedLibrary::Symbol(const char* name) const { return handle_ != nullptr ? dlsym(handle_, name) : nullptr; }

void SharedLibrary::Close() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
}

std::string SharedLibraryFileName(const std::string& baseName) { return baseName + ".so"; }

}  // namespace platform
