#include "platform/atomic_file.h"

namespace platform {

bool ReadWholeFile(const std::string& path, std::string& bytes, bool& missing) {
  std::string error;
  return ReadWholeFile(path, bytes, missing, error);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  bool missing = false;
  return ReadWholeFile(path, bytes, missing, error);
}

}  // namespace platform
