#pragma once
// Converters that misbehave, on loopback, for tests of the driver's bounded waits.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A converter that never answers a connect: a listener whose accept queue is full, so
// that the kernel drops new connection attempts instead of completing them.
class UnansweredConnects {
 public:
  UnansweredConnects();
  ~UnansweredConnects();
  UnansweredConnects(const UnansweredConnects&) = delete;
  UnansweredConnects& operator=(const UnansweredConnects&) = delete;

  uint16_t Port() const { return port_; }
  bool Full() const { return full_; }
  // The converter comes back: what waits in its queue is dropped, later connects complete.
  void ComeBack();
  // Accepts one connection; -1 when none came within the time.
  int Accept(int timeoutMs = 2000);

 private:
  int listener_ = -1;
  uint16_t port_ = 0;
  bool full_ = false;
  std::vector<int> fillers_;
};

// A converter that accepts and then never reads: a small receive buffer, so that the
// sender's bytes back up after a few kilobytes.
class NonReadingConverter {
 public:
  NonReadingConverter();
  ~NonReadingConverter();
  NonReadingConverter(const NonReadingConverter&) = delete;
  NonReadingConverter& operator=(const NonReadingConverter&) = delete;

  uint16_t Port() const { return port_; }
  // Accepts one connection (and keeps it); false when none came within the time.
  bool Accept(int timeoutMs = 2000);
  // Starts reading again: everything waiting is read and answered, until nothing more
  // arrives for `quietMs`.
  std::string Drain(int quietMs = 300);
  // Reads exactly `count` more bytes, or what came within the time.
  std::string Read(size_t count, int timeoutMs = 2000);
  // The accepted connection, for a test that sends on it; -1 before Accept.
  int Socket() const { return peer_; }

 private:
  int listener_ = -1;
  int peer_ = -1;
  uint16_t port_ = 0;
};

}  // namespace testing_support
