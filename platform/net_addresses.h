#pragma once
// The computer's own IPv4 addresses, in the order the system lists its interfaces.
#include <string>
#include <vector>

namespace platform {

struct OwnAddress {
  std::string address;    // dotted, "10.250.0.1"
  bool loopback = false;  // an address of the loopback interface
};

// Empty when the system's list cannot be read.
std::vector<OwnAddress> OwnIPv4Addresses();

}  // namespace platform
