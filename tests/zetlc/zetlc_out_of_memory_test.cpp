// Nothing thrown inside the link library reaches its caller: every allocation that one call
// makes is failed in turn, and the call must answer "no memory" instead of throwing, leave
// no half-made link behind, and leave the library usable.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/loopback_listener.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/zetlc/byte_string.h"
#include "zetlc/telnet.h"
#include "zetlc/zetlc.h"

namespace {
// Allocations of this thread still to succeed before one fails; -1: none fails. Only this
// thread's, so that a peer thread of the test allocates as it likes.
thread_local long tAllocationsLeft = -1;
}  // namespace

void* operator new(std::size_t size) {
  if (tAllocationsLeft == 0) {
    tAllocationsLeft = -1;
    throw std::bad_alloc();
  }
  if (tAllocationsLeft > 0) --tAllocationsLeft;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace telnet;
using testing_support::LoopbackListener;
using zetlc_test::Bytes;

const std::string kAgree =
    Negotiation(kDo, kOptionComPort) + Negotiation(kDo, kOptionBinary) + Negotiation(kWill, kOptionBinary);

void SendAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// A link to a converter on loopback; with `telnet`, one that has agreed RFC 2217 and
// answered a speed. Either way the converter has then sent a few kilobytes (with a
// request, over Telnet) that wait to be read.
struct Connected {
  LoopbackListener listener;
  void* link = nullptr;
  int peer = -1;

  explicit Connected(bool telnet) {
    cr1(&link);
    olp1(link, "127.0.0.1", listener.Port());
    peer = listener.Accept();
    const int on = 1;  // what it sends arrives at once, not after the link's delayed ACK
    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (telnet) {
      std::thread converter([this] {
        testing_support::ReadSocket(peer, 9);
        SendAll(peer, kAgree);
        std::string command;
        while (command.size() < 2 || command.compare(command.size() - 2, 2, Bytes({kIac, kSe})) != 0) {
          const std::string b = testing_support::ReadSocket(peer, 1);
          if (b.empty()) break;
          command += b;
        }
        SendAll(peer, ComPortCommand(101, BigEndian32(9600)));
      });
      sbr1(link, 9600);
      converter.join();
    }
    std::string waiting;
    for (int i = 0; i < 1000; ++i) waiting += telnet ? Bytes({'a', 0xFF, 0xFF, '\r'}) : "abc";
    if (telnet) waiting += Negotiation(kDo, 24);
    SendAll(peer, waiting);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ~Connected() {
    if (link) dl1(&link);
    if (peer >= 0) close(peer);
  }
};

int32_t Receive(void* link) {
  uint8_t buffer[64];
  int32_t n = 0;
  return r1(link, buffer, sizeof buffer, &n);
}

int32_t Send(void* link) {
  static const uint8_t bytes[300] = {0xFF, 0xFF, 0xFF, '\r'};
  int32_t n = 0;
  return s1(link, bytes, sizeof bytes, &n);
}

TEST(ZetlcOutOfMemory, EveryAllocationOfACallMayFailWithoutAThrow) {
  testing_support::PseudoTerminal pty;
  struct Case {
    const char* name;
    bool telnet;  // the link the call is made on
    std::function<int32_t(void*& link, int port)> call;
  } cases[] = {
      {"cr1", false, [](void*& link, int) {
         dl1(&link);
         return cr1(&link);
       }},
      {"olp1", false, [](void*& link, int port) { return olp1(link, "127.0.0.1", port); }},
      {"ocp1", false, [&pty](void*& link, int) { return ocp1(link, pty.SlavePath().c_str()); }},
      {"r1 plain", false, [](void*& link, int) { return Receive(link); }},
      {"r1 Telnet", true, [](void*& link, int) { return Receive(link); }},
      {"s1 Telnet", true, [](void*& link, int) { return Send(link); }},
      {"sbr1 Telnet", true, [](void*& link, int) { return sbr1(link, 4800); }},
      {"spa1 plain", false, [](void*& link, int) { return spa1(link, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool reachedTheEnd = false;
    for (long failing = 0; failing < 200 && !reachedTheEnd; ++failing) {
      SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
      Connected setup(c.telnet);
      ASSERT_NE(setup.link, nullptr);
      int32_t result = -1;
      tAllocationsLeft = failing;
      EXPECT_NO_THROW(result = c.call(setup.link, setup.listener.Port()));
      reachedTheEnd = tAllocationsLeft != -1;  // the call made fewer allocations than that
      tAllocationsLeft = -1;
      if (reachedTheEnd) break;
      EXPECT_EQ(result, ZETLC_NO_MEMORY);
      if (std::string(c.name) == "cr1") {
        EXPECT_EQ(setup.link, nullptr) << "no handle for an object that was not made";
        continue;
      }
      // No half-made or half-updated link stays behind; the handle itself still works.
      int32_t sent = 0;
      EXPECT_EQ(s1(setup.link, reinterpret_cast<const uint8_t*>("x"), 1, &sent), ZETLC_NOT_OPEN);
      if (std::string(c.name) == "ocp1") {
        EXPECT_EQ(ocp1(setup.link, pty.SlavePath().c_str()), ZETLC_OK) << "a failed open leaves the device free";
      }
      EXPECT_EQ(olp1(setup.link, "127.0.0.1", setup.listener.Port()), ZETLC_OK);
    }
    EXPECT_TRUE(reachedTheEnd) << "the call allocates more than the test tries";
  }
}

}  // namespace
