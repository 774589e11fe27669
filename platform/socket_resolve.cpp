#include "platform/socket_resolve.h"

namespace platform {

bool ResolveIPv4(const std::string& host, uint32_t& address, Deadline deadline, std::string* failure) {
  const auto answer = ResolveIPv4All({host}, deadline);
  if (!answer[0].address) {
    if (failure) *failure = answer[0].failure;
    return false;
  }
  address = *answer[0].address;
  return true;
}

}  // namespace platform
