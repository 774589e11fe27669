#pragma once
// DisplayLink: a display's way to its hardware, either a serial device or a TCP
// connection to an Ethernet-to-serial converter, behind one set of operations. Every
// operation that can fail answers whether it went through and keeps why not.
#include <cstdint>
#include <memory>
#include <string>

#include "driver/link/com_port.h"
#include "driver/link/tcp_client_socket.h"
#include "platform/link_failure.h"

namespace driver::link {

class DisplayLink {
 public:
  DisplayLink() = default;
  virtual ~DisplayLink();
  DisplayLink(const DisplayLink&) = delete;
  DisplayLink& operator=(const DisplayLink&) = delete;

  // Opens the serial device with its line set in one go (COMPort::Open).
  bool OpenComPort(const char* deviceName, int32_t baudRate);
  bool OpenTcpConnection(const char* host, int32_t port);
  // Takes a TCP connection that was made elsewhere (a reload connects many together).
  void AdoptTcpConnection(std::unique_ptr<TcpClientSocket> socket);
  void Close();
  // True when all bytes went out on the open link; else a WriteFailed or ConnectionLost
  // failure (with nothing open, the text of the last one). A TCP send that failed, and a
  // serial write that failed, close the link.
  bool Write(const void* bytes, int32_t count);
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
  // Why the last open or write that failed did (a write that did not go out whole
  // included); kept until the next such failure.
  const platform::LinkFailure& LastFailure() const { return lastFailure_; }

 private:
  std::unique_ptr<TcpClientSocket> socket_;
  std::unique_ptr<COMPort> serial_;
  platform::LinkFailure lastFailure_;
};

}  // namespace driver::link
