#pragma once
// Another program that holds a serial device as the driver does (exclusive mark and lock),
// under a process name of the test's choice, until the object goes.
#include <sys/types.h>

#include <string>

namespace testing_support {

class DeviceHolder {
 public:
  // Forks a child named `name` (at most 15 characters) that opens `device` and keeps it.
  DeviceHolder(const std::string& device, const std::string& name);
  ~DeviceHolder();
  DeviceHolder(const DeviceHolder&) = delete;
  DeviceHolder& operator=(const DeviceHolder&) = delete;

  // The child holds the device now.
  bool Holds() const { return holds_; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;  // closing it lets the child end
  bool holds_ = false;
};

}  // namespace testing_support
