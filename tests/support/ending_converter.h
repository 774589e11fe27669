#pragma once
// A converter on loopback that holds a display's kept connection and ends it the ways
// converters do: it closes it (it drops idle clients), resets it, or forgets it without a
// word (it restarted: its system no longer knows the connection and answers the next bytes
// with a reset).
#include <cstdint>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/loopback_listener.h"

namespace testing_support {

enum class ConnectionEnd { Close, Reset, Forget };
void PrintTo(ConnectionEnd end, std::ostream* os);
std::string ConnectionEndName(const ::testing::TestParamInfo<ConnectionEnd>& info);

// Ends a connected socket that way and closes it. Forgetting takes the socket out of the
// system without sending anything (TCP repair mode, which needs CAP_NET_ADMIN): false when
// the system refused that.
bool EndConnection(int fd, ConnectionEnd end);
// Whether this process may forget connections; tests of that case skip otherwise.
bool CanForgetConnections();

class EndingConverter {
 public:
  EndingConverter() = default;
  ~EndingConverter();
  EndingConverter(const EndingConverter&) = delete;
  EndingConverter& operator=(const EndingConverter&) = delete;

  uint16_t Port() const { return listener_.Port(); }
  // Takes the next connection in place of the one it holds; false when none came in time.
  bool Accept(int timeoutMs = 2000);
  // The next 40 bytes on the connection it holds.
  std::string ReadText(int timeoutMs = 2000);
  // Sends bytes to the display, as a converter passes on what the display's line carries.
  bool Send(const std::string& bytes);
  bool End(ConnectionEnd end);
  // Takes no more connections: a converter that restarted and is not back yet.
  void StopListening() { listener_.Close(); }
  // The connection it holds, for a test that looks at it; -1 before Accept.
  int Socket() const { return peer_; }

 private:
  LoopbackListener listener_;
  int peer_ = -1;
};

// The 40 bytes of a one-line text: centred on row 1, row 2 blank.
std::string OneLineFrame(const std::string& line);

// With the display's kept connection waiting at `converter`: "first" arrives; the converter
// ends the connection as `end`; "second" and "third" are answered 0 and arrive, the second
// on a new connection and the third on that same one. `send` sends one text to the display
// and answers its result code.
void ExpectNoTextLost(EndingConverter& converter, ConnectionEnd end, const std::function<int32_t(const char*)>& send);

}  // namespace testing_support
