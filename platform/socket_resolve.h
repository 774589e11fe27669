#pragma once
// Host names to IPv4 addresses within a deadline. A dotted IPv4 address (as inet_addr
// takes it) answers at once; a name is looked up without blocking past the deadline:
// c-ares on Linux, the overlapped GetAddrInfoExW on Windows (the system's blocking
// resolver where the system lacks it). A name server that never answers costs the rest
// of the deadline and no more.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/deadline.h"

namespace platform {

// The first IPv4 address of `host`, in host byte order; false when there is none by the
// deadline, with the resolver's reason in `failure` when it is given.
bool ResolveIPv4(const std::string& host, uint32_t& address, Deadline deadline, std::string* failure = nullptr);

struct ResolvedHost {
  std::optional<uint32_t> address;  // host byte order; none when the name has no IPv4 address
  Deadline::Clock::duration took{};  // from the start of the lookups to this answer
  std::string failure;               // without an address: the resolver's reason
};

// Several names looked up together, each by the same deadline; one answer per name, in order.
std::vector<ResolvedHost> ResolveIPv4All(const std::vector<std::string>& hosts, Deadline deadline);

}  // namespace platform
