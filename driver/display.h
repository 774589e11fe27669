#pragma once
// A display object stands for one configured customer display: its logical number,
// its connection parameters, when its port is opened and closed, and the bytes it shows.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "driver/display_link.h"

namespace driver {

constexpr size_t kMaxFieldLength = 253;  // connection name and logical number
constexpr size_t kRowWidth = 20;
constexpr size_t kFrameSize = 2 * kRowWidth;

using Frame = std::array<char, kFrameSize>;

// The two-row layout: line 1 centred on row 1; line 2 on row 2 and, when both fit
// with a space between them, line 3 right-aligned on row 2. Stops at the zero byte.
Frame LayOutText(const char* text);

class IScalesObject {
 public:
  IScalesObject() = default;
  virtual ~IScalesObject();
  IScalesObject(const IScalesObject&) = delete;
  IScalesObject& operator=(const IScalesObject&) = delete;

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
  void TakeConnection(std::unique_ptr<CZetClientSocket> socket);

  const std::string& ConnectionName() const { return connectionName_; }
  const std::string& Number() const { return number_; }
  int32_t BaudRate() const { return baudRate_; }
  int32_t TcpPort() const { return tcpPort_; }
  bool KeepConnection() const { return keepConnection_ != 0; }

 protected:
  CZetComLanPort port_;
  std::string connectionName_;
  int32_t baudRate_ = 4800;
  int32_t tcpPort_ = 0;
  int32_t keepConnection_ = 0;
  std::string number_;
};

// The two-row, twenty-column display (model 0).
class CScalesKRD4 : public IScalesObject {
 public:
  ~CScalesKRD4() override;
  int32_t Connect() override;
  int32_t SendText(const char* text) override;
};

}  // namespace driver
