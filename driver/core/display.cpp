#include "driver/core/display.h"

#include <cstring>

#include "driver/core/result_codes.h"

namespace driver::core {
namespace {
std::string Bounded(const char* text) { return std::string(text, strnlen(text, kMaxFieldLength)); }
}  // namespace

Display::~Display() { link_.Close(); }

void Display::SetSerialTarget(const char* deviceName, int32_t baudRate) {
  connectionName_ = Bounded(deviceName);
  tcpPort_ = 0;
  baudRate_ = baudRate;
}

void Display::SetTcpTarget(const char* host, int32_t tcpPort) {
  connectionName_ = Bounded(host);
  baudRate_ = 0;
  tcpPort_ = tcpPort;
}

void Display::TakeConnection(std::unique_ptr<link::TcpClientSocket> socket) {
  link_.AdoptTcpConnection(std::move(socket));
  if (keepConnection_) link_.KeepAlive();
  lastFailure_ = {};
  ReleaseConnection();
}

void Display::ConnectionFailed(platform::LinkFailure failure) {
  Disconnect();
  lastFailure_ = std::move(failure);
}

int32_t Display::OpenSerial(const char* deviceName, int32_t baudRate) {
  if (deviceName == nullptr) return kPortFailed;
  SetSerialTarget(deviceName, baudRate);
  int32_t r = Connect();
  if (!keepConnection_) Disconnect();
  return r;
}

int32_t Display::OpenTcp(const char* host, int32_t tcpPort) {
  if (host == nullptr) return kPortFailed;
  SetTcpTarget(host, tcpPort);
  int32_t r = Connect();
  ReleaseConnection();
  return r;
}

int32_t Display::Connect() {
  Disconnect();
  // A serial device opens with its whole line set in one go (the configured speed, 8 data
  // bits, no parity, one stop bit): on a USB adapter each settings call costs milliseconds.
  const bool opened = KindOfLink() == settings_ini::LinkKind::Tcp ? link_.OpenTcpConnection(connectionName_.c_str(), tcpPort_)
                                                                   : link_.OpenComPort(connectionName_.c_str(), baudRate_);
  lastFailure_ = opened ? platform::LinkFailure{} : link_.LastFailure();
  if (opened && keepConnection_) link_.KeepAlive();
  return ResultOf(lastFailure_);
}

int32_t Display::WriteFrame(const Frame& frame) {
  lastFailure_ = {};
  if (EnsureConnected() != kDone || WriteText(frame.data(), static_cast<int32_t>(frame.size())) != kDone)
    return ResultOf(lastFailure_);
  ReleaseConnection();
  return kDone;
}

int32_t Display::Disconnect() {
  link_.Close();
  return 0;
}

bool Display::Matches(const char* key) const {
  if (key == nullptr) return false;
  return number_ == key || connectionName_ == key;
}

int32_t Display::SetNumber(const char* number) {
  if (number != nullptr) number_ = Bounded(number);
  return 0;
}

int32_t Display::SetKeepConnection(int32_t keep) {
  keepConnection_ = keep;
  return 0;
}

int32_t Display::ConnectionState() const { return link_.GetState(); }

int32_t Display::EnsureConnected() {
  // A kept connection that the converter closed or reset since the last text is made
  // again first, so that this text arrives.
  link_.CloseIfPeerGone();
  return ConnectionState() == 0 ? kDone : Connect();
}

int32_t Display::ReleaseConnection() {
  if (!keepConnection_) Disconnect();
  return 0;
}

int32_t Display::WriteText(const void* bytes, int32_t count) {
  for (int attempt = 1;; ++attempt) {
    // A text that did not go out whole is lost and said so; the link closes, so that the
    // next text starts a whole frame on a reopened link.
    if (!link_.Write(bytes, count)) {
      lastFailure_ = link_.LastFailure();
      Disconnect();
      return ResultOf(lastFailure_);
    }
    // A converter that restarted knows nothing of the connection and says so only now.
    if (!keepConnection_ || !link_.ResetAfterWrite(kResetWaitMs)) return kDone;
    lastFailure_ = link_.LastFailure();
    if (attempt == 2 || Connect() != kDone) return ResultOf(lastFailure_);
  }
}

}  // namespace driver::core
