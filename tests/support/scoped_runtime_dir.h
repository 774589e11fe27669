#pragma once
// XDG_RUNTIME_DIR pointing at a fresh directory for the life of the object, so that a
// test's lock files and local sockets are its own. Header-only: no change to the support
// library's build.
#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

namespace testing_support {

class ScopedRuntimeDir {
 public:
  ScopedRuntimeDir() {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old, hadOld_ = true;
    setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1);
  }
  ~ScopedRuntimeDir() {
    if (hadOld_) setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
  }
  ScopedRuntimeDir(const ScopedRuntimeDir&) = delete;
  ScopedRuntimeDir& operator=(const ScopedRuntimeDir&) = delete;
  const std::string& Path() const { return dir_.Path(); }

 private:
  TempDir dir_;
  std::string saved_;
  bool hadOld_ = false;
};

}  // namespace testing_support
