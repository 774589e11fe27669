#include "cli/failure.h"

#include <iostream>

namespace cli {

void Tell(const std::string& message) { std::cerr << "displayctl: " << message << "\n"; }

int Fail(const std::string& message, int status) {
  Tell(message);
  return status;
}

}  // namespace cli
