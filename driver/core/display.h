#pragma once
// A display object stands for one configured customer display: its logical number, its
// connection parameters, and when its link is opened and closed. What it shows, and how,
// belongs to its model (TwoRowDisplay).
#include <cstdint>
#include <memory>
#include <string>

#include "driver/core/two_row_layout.h"
#include "driver/link/display_link.h"
#include "formats/link_kind.h"

namespace driver::core {

constexpr size_t kMaxFieldLength = 253;  // connection name and logical number
// How long a text on a kept TCP connection waits for the reset of a converter that
// restarted. The reset comes one round trip after the text, well under a millisecond on a
// shop's network; 5 ms leave room for a loaded one, and are little beside the 42 ms or more
// that the 40 bytes take on the serial line (docs/benchmarks.md).
constexpr int kResetWaitMs = 5;

class Display {
 public:
  Display() = default;
  virtual ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  virtual int32_t OpenSerial(const char* deviceName, int32_t baudRate);
  virtual int32_t OpenTcp(const char* host, int32_t tcpPort);
  virtual int32_t Connect();
  virtual int32_t Disconnect();
  virtual int32_t SendText(const char* text) = 0;
  virtual bool Matches(const char* key) const;
  virtual int32_t SetNumber(const char* number);
  virtual int32_t SetKeepConnection(int32_t keep);
  virtual int32_t ConnectionState() const;
  virtual int32_t EnsureConnected();
  virtual int32_t ReleaseConnection();

  // A reload sets every display up first and opens them afterwards (the TCP ones
  // together): the parameters of OpenSerial / OpenTcp without opening anything.
  void SetSerialTarget(const char* deviceName, int32_t baudRate);
  void SetTcpTarget(const char* host, int32_t tcpPort);
  // Takes the connection made for it, as if Connect had made it, and keeps it only when
  // the display keeps its connection.
  void TakeConnection(std::unique_ptr<link::TcpClientSocket> socket);
  // A connection made for it failed, as if Connect had failed: keeps the failure.
  void ConnectionFailed(platform::LinkFailure failure);

  // Writes a frame laid out elsewhere to the display: the link is opened if it is not open,
  // and released afterwards unless the display keeps its connection. kDone when all 40 bytes
  // went out; kPortFailed, with the reason kept, when the link did not open or the frame did
  // not go out whole (the link is then closed, so that the next frame reopens it).
  int32_t WriteFrame(const Frame& frame);

  // Why the last opening or text of this display failed (the device, the name lookup, the
  // connect, the line setting, the write): its kind and the system's text; nothing when it
  // went through. LastFailure() is the text alone.
  const platform::LinkFailure& Failure() const { return lastFailure_; }
  const std::string& LastFailure() const { return lastFailure_.text; }

  const std::string& ConnectionName() const { return connectionName_; }
  const std::string& Number() const { return number_; }
  int32_t BaudRate() const { return baudRate_; }
  int32_t TcpPort() const { return tcpPort_; }
  // A TCP port above 0 makes the display a TCP one; any other, whatever the name, a serial one.
  settings_ini::LinkKind KindOfLink() const { return tcpPort_ > 0 ? settings_ini::LinkKind::Tcp : settings_ini::LinkKind::Serial; }
  bool KeepConnection() const { return keepConnection_ != 0; }

 protected:
  // Writes the bytes of one text on the open link: kDone when they went out whole on an
  // open connection, else kPortFailed with the link closed and the reason kept. A kept TCP
  // connection that the converter answers with a reset gets them once more on a new one.
  int32_t WriteText(const void* bytes, int32_t count);

  link::DisplayLink link_;
  std::string connectionName_;
  int32_t baudRate_ = 4800;
  int32_t tcpPort_ = 0;
  int32_t keepConnection_ = 0;
  std::string number_;
  platform::LinkFailure lastFailure_;
};

}  // namespace driver::core
