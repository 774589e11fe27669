#pragma once
// DisplayLink: a display's way to its hardware, either a serial device or a TCP
// connection to an Ethernet-to-serial converter, behind one set of operations.
#include <cstdint>
#include <memory>
#include <string>

#include "driver/link/com_port.h"
#include "driver/link/tcp_client_socket.h"

namespace driver::link {

class DisplayLink {
 public:
  DisplayLink() = default;
  virtual ~DisplayLink();
  DisplayLink(const DisplayLink&) = delete;
  DisplayLink& operator=(const DisplayLink&) = delete;

  // Opens the serial device with its line set in one go (COMPort::Open); 0 opened, 1 not.
  int32_t OpenComPort(const char* deviceName, int32_t baudRate);
  int32_t OpenTcpConnection(const char* host, int32_t port);  // 0 opened, 1 not
  // Takes a TCP connection that was made elsewhere (a reload connects many together).
  void AdoptTcpConnection(std::unique_ptr<TcpClientSocket> socket);
  int32_t Close();                                         // always 0
  // Bytes written or sent; TCP: 0 after a failed send that closed the connection;
  // serial: -2 after a failed write that closed the port; -1 when nothing is open.
  int32_t Write(const void* bytes, int32_t count);
  int32_t GetState() const;  // 0 open, 2 not open

  // For a TCP connection that stays open between texts (nothing for a serial device):
  // probes the converter while the connection is idle.
  void KeepAlive();
  // Closes the connection when the converter closed or reset it since the last look, so
  // that the next bytes go on a new one; what the converter sent is read and dropped.
  void CloseIfPeerGone();
  // Right after a write: waits at most waitMs for the converter to answer it with a reset
  // (one that restarted no longer knows the connection). True, with the link closed and the
  // reason kept, when it did: the bytes never reached the display. A converter that closed
  // after taking them closes the link too, but answers false.
  bool ResetAfterWrite(int waitMs);
  // The system's text for why the last open or write that failed did
  // (a write that did not go out whole included); kept until the next such failure.
  const std::string& LastFailure() const { return lastFailure_; }

 private:
  std::unique_ptr<TcpClientSocket> socket_;
  std::unique_ptr<COMPort> serial_;
  std::string lastFailure_;
};

}  // namespace driver::link
