#pragma once
#include <string>

namespace testing_support {

// A fresh directory under /tmp (or `parent`), removed with everything in it.
class TempDir {
 public:
  TempDir();
  explicit TempDir(const std::string& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
// The directory of the running test executable.
std::string ExecutableDir();
// The build's bin/ directory (beside the tests/ directory of the executables).
std::string BinDir();

}  // namespace testing_support
