#pragma once
// The build tree a test runs from, and the source tree it was configured from: the scripts
// and documents a test reads or runs. Header-only, like program_run.h.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace testing_support {

inline std::string BuildDir() { return std::filesystem::canonical(BinDir() + "/..").string(); }

inline std::string SourceDir() {
  std::ifstream cache(BuildDir() + "/CMakeCache.txt");
  const std::string key = "VorlanCD_SOURCE_DIR:STATIC=";
  for (std::string line; std::getline(cache, line);)
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  return {};
}

}  // namespace testing_support
