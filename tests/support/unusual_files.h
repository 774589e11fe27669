#pragma once
// Things a program may find where it expects a small text file: a FIFO that nobody
// writes (an ordinary open waits for ever), a link to an endless device (an ordinary read
// exhausts the memory), a file far larger than any real one.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testing_support {

inline void MakeFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path);
}

inline void MakeLinkToDevZero(const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }

inline void MakeFileOfSize(const std::string& path, std::size_t size, char fill = '\n') {
  WriteFile(path, std::string(size, fill));
}

// Each kind with the reason a reader gives for it; the large file is one byte over `limit`.
struct UnusualFile {
  const char* name;
  std::function<void(const std::string& path)> make;
  const char* reason;
};

inline std::vector<UnusualFile> UnusualFiles(std::size_t limit) {
  return {
      {"Fifo", MakeFifo, "Not a regular file"},
      {"LinkToDevZero", MakeLinkToDevZero, "Not a regular file"},
      {"TooLarge", [limit](const std::string& path) { MakeFileOfSize(path, limit + 1); }, "File too large"},
  };
}

}  // namespace testing_support
