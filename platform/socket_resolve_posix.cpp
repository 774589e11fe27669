#include "platform/socket_resolve.h"

#include <ares.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace platform {
namespace {

// One name's lookup; c-ares calls back into it, at the latest when the channel goes.
struct Lookup {
  std::optional<uint32_t> address;
  bool done = false;
  int status = ARES_ETIMEOUT;
  Deadline::Clock::time_point answered{};
};

void Answered(void* arg, int status, int /*timeouts*/, ares_addrinfo* result) {
  auto* lookup = static_cast<Lookup*>(arg);
  lookup->done = true;
  lookup->status = status;
  lookup->answered = Deadline::Clock::now();
  if (status == ARES_SUCCESS && result != nullptr) {
    for (const ares_addrinfo_node* node = result->nodes; node != nullptr; node = node->ai_next) {
      if (node->ai_family != AF_INET || node->ai_addr == nullptr) continue;
      lookup->address = ntohl(reinterpret_cast<const sockaddr_in*>(node->ai_addr)->sin_addr.s_addr);
      break;
    }
  }
  if (result != nullptr) ares_freeaddrinfo(result);
}

// ARES_SUCCESS, or why the library could not start.
int LibraryStatus() {
  // Once per process, on the first lookup; c-ares keeps nothing that needs stopping.
  static const int status = ares_library_init(ARES_LIB_INIT_ALL);
  return status;
}

// Why a lookup gave no address, in the resolver's words. One that did not finish by the
// deadline, or was cancelled there, ran out of time; one answered without an IPv4 address
// has no data.
std::string LookupFailure(const Lookup& lookup) {
  if (!lookup.done || lookup.status == ARES_EDESTRUCTION || lookup.status == ARES_ECANCELLED)
    return ares_strerror(ARES_ETIMEOUT);
  return ares_strerror(lookup.status == ARES_SUCCESS ? ARES_ENODATA : lookup.status);
}

// A channel that reads the system's resolver configuration afresh, and destroys itself.
struct Channel {
  ares_channel channel = nullptr;
  int status = ARES_SUCCESS;
  Channel() {
    ares_options options{};
    // Ask again after a second, so one lost datagram does not cost the whole bound.
    options.timeout = 1000;
    options.tries = 3;
    status = ares_init_options(&channel, &options, ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES);
    if (status != ARES_SUCCESS) channel = nullptr;
  }
  ~Channel() {
    if (channel != nullptr) ares_destroy(channel);
  }
};

// Runs the channel's sockets until every lookup is done or the deadline has passed.
void RunUntil(ares_channel channel, const std::vector<std::unique_ptr<Lookup>>& lookups, Deadline deadline) {
  auto allDone = [&] {
    return std::all_of(lookups.begin(), lookups.end(), [](const auto& l) { return !l || l->done; });
  };
  while (!allDone()) {
    const int left = deadline.MillisecondsLeft();
    if (left == 0) return;
    ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
    const int bits = ares_getsock(channel, sockets, ARES_GETSOCK_MAXNUM);
    pollfd fds[ARES_GETSOCK_MAXNUM];
    nfds_t count = 0;
    for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
      short events = 0;
      if (ARES_GETSOCK_READABLE(bits, i)) events |= POLLIN;
      if (ARES_GETSOCK_WRITABLE(bits, i)) events |= POLLOUT;
      if (events != 0) fds[count++] = pollfd{sockets[i], events, 0};
    }
    timeval most{left / 1000, (left % 1000) * 1000};
    timeval next{};
    const timeval* wait = ares_timeout(channel, &most, &next);
    const int waitMs = static_cast<int>(wait->tv_sec * 1000 + (wait->tv_usec + 999) / 1000);
    const int r = poll(fds, count, std::min(waitMs, left));
    if (r < 0 && errno != EINTR) return;
    if (r <= 0) {
      // Time for c-ares to send again or to give up on a server.
      ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
      continue;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      const bool readable = fds[i].revents & (POLLIN | POLLERR | POLLHUP);
      const bool writable = fds[i].revents & (POLLOUT | POLLERR | POLLHUP);
      ares_process_fd(channel, readable ? fds[i].fd : ARES_SOCKET_BAD, writable ? fds[i].fd : ARES_SOCKET_BAD);
    }
  }
}

}  // namespace

std::vector<ResolvedHost> ResolveIPv4All(const std::vector<std::string>& hosts, Deadline deadline) {
  const auto start = Deadline::Clock::now();
  std::vector<ResolvedHost> answers(hosts.size());
  std::vector<std::unique_ptr<Lookup>> lookups(hosts.size());
  bool anyName = false;
  for (size_t i = 0; i < hosts.size(); ++i) {
    in_addr a{};
    if (inet_aton(hosts[i].c_str(), &a) != 0) {
      answers[i].address = ntohl(a.s_addr);
    } else if (!hosts[i].empty()) {
      lookups[i] = std::make_unique<Lookup>();
      anyName = true;
    } else {
      answers[i].failure = ares_strerror(ARES_EBADNAME);
    }
  }
  // Without a resolver every name fails for the same reason.
  auto allFail = [&](int status) {
    for (size_t i = 0; i < hosts.size(); ++i)
      if (lookups[i]) answers[i].failure = ares_strerror(status);
    return answers;
  };
  if (!anyName) return answers;
  if (LibraryStatus() != ARES_SUCCESS) return allFail(LibraryStatus());
  {
    Channel channel;
    if (channel.channel == nullptr) return allFail(channel.status);
    ares_addrinfo_hints hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    for (size_t i = 0; i < hosts.size(); ++i)
      if (lookups[i]) ares_getaddrinfo(channel.channel, hosts[i].c_str(), nullptr, &hints, Answered, lookups[i].get());
    RunUntil(channel.channel, lookups, deadline);
    // Destroying the channel answers what is still open (as cancelled) before the lookups go.
  }
  const auto end = Deadline::Clock::now();
  for (size_t i = 0; i < hosts.size(); ++i) {
    if (!lookups[i]) continue;
    answers[i].address = lookups[i]->address;
    answers[i].took = (lookups[i]->done ? std::min(lookups[i]->answered, end) : end) - start;
    if (!answers[i].address) answers[i].failure = LookupFailure(*lookups[i]);
  }
  return answers;
}

}  // namespace platform
