#pragma once
// This process's own end of a TCP connection, found by the port it is connected to: for
// tests that look at, or tune, the socket that the driver made in the test's process.
#include <cstdint>

namespace testing_support {

// The descriptor of this process's socket connected to 127.0.0.1:port; -1 when none is.
int OwnSocketConnectedTo(uint16_t port);

// Makes the send buffer of that socket as small as the system allows, so that a peer that
// stops reading backs the driver's texts up after a few kilobytes; false when there is none.
bool ShrinkSendBufferOfSocketConnectedTo(uint16_t port);

}  // namespace testing_support
