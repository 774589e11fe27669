#include "driver/display.h"

#include <cstring>
#include <exception>

#include "driver/result_codes.h"

namespace driver {
namespace {

struct Row {
  std::array<char, kRowWidth> chars;
  size_t length = 0;
  Row() { chars.fill(' '); }
  void Put(char c) {
    if (length < kRowWidth) chars[length++] = c;
  }
};

// Moves a row's characters right by half the free width (rounded down).
void Centre(Row& row) {
  size_t shift = (kRowWidth - row.length) / 2;
  if (shift == 0) return;
  std::memmove(row.chars.data() + shift, row.chars.data(), row.length);
  std::fill_n(row.chars.begin(), shift, ' ');
}

std::string Bounded(const char* text) { return std::string(text, strnlen(text, kMaxFieldLength)); }

}  // namespace

Frame LayOutText(const char* text) {
  Row rows[3];
  int state = 1;
  for (const char* p = text; p && *p; ++p) {
    char c = *p;
    if (c == '\r' || c == '\n') {
      // A line end leaves a row only when that row holds something.
      if (state == 1 && rows[0].length > 0) state = 2;
      if (state == 2 && rows[1].length > 0) state = 3;
      if (state == 3 && rows[2].length > 0) state = 4;
      continue;
    }
    if (state <= 3) rows[state - 1].Put(c);
  }
  Centre(rows[0]);
  Row& second = rows[1];
  const Row& third = rows[2];
  if (third.length > 0 && second.length + third.length < kRowWidth) {
    std::memcpy(second.chars.data() + kRowWidth - third.length, third.chars.data(), third.length);
  } else {
    Centre(second);
  }
  Frame frame;
  std::memcpy(frame.data(), rows[0].chars.data(), kRowWidth);
  std::memcpy(frame.data() + kRowWidth, second.chars.data(), kRowWidth);
  return frame;
}

IScalesObject::~IScalesObject() { port_.Close(); }

void IScalesObject::SetSerialTarget(const char* deviceName, int32_t baudRate) {
  connectionName_ = Bounded(deviceName);
  tcpPort_ = 0;
  baudRate_ = baudRate;
}

void IScalesObject::SetTcpTarget(const char* host, int32_t tcpPort) {
  connectionName_ = Bounded(host);
  baudRate_ = 0;
  tcpPort_ = tcpPort;
}

void IScalesObject::TakeConnection(std::unique_ptr<CZetClientSocket> socket) {
  port_.AdoptTcpConnection(std::move(socket));
  ReleaseConnection();
}

int32_t IScalesObject::OpenSerial(const char* deviceName, int32_t baudRate) {
  if (deviceName == nullptr) return kPortFailed;
  SetSerialTarget(deviceName, baudRate);
  int32_t r = Connect();
  if (!keepConnection_) Disconnect();
  return r;
}

int32_t IScalesObject::OpenTcp(const char* host, int32_t tcpPort) {
  if (host == nullptr) return kPortFailed;
  SetTcpTarget(host, tcpPort);
  int32_t r = Connect();
  ReleaseConnection();
  return r;
}

int32_t IScalesObject::Connect() {
  Disconnect();
  if (tcpPort_ > 0) return port_.OpenTcpConnection(connectionName_.c_str(), tcpPort_);
  return port_.OpenComPort(connectionName_.c_str());
}

int32_t IScalesObject::Disconnect() {
  port_.Close();
  return 0;
}

bool IScalesObject::Matches(const char* key) const {
  if (key == nullptr) return false;
  return number_ == key || connectionName_ == key;
}

int32_t IScalesObject::SetNumber(const char* number) {
  if (number != nullptr) number_ = Bounded(number);
  return 0;
}

int32_t IScalesObject::SetKeepConnection(int32_t keep) {
  keepConnection_ = keep;
  return 0;
}

int32_t IScalesObject::ConnectionState() const { return port_.GetState(); }

int32_t IScalesObject::EnsureConnected() { return ConnectionState() == 0 ? 0 : Connect(); }

int32_t IScalesObject::ReleaseConnection() {
  if (!keepConnection_) Disconnect();
  return 0;
}

CScalesKRD4::~CScalesKRD4() = default;

int32_t CScalesKRD4::Connect() {
  int32_t r = IScalesObject::Connect();
  // On a TCP connection these do nothing; a refused setting closes the port.
  port_.SetBaudRate(baudRate_);
  port_.SetParity(0);
  port_.SetByteSize(8);
  port_.SetStopBits(0);
  // A setting the device refused has closed the port again: it is not open.
  if (r == 0 && ConnectionState() != 0) r = kPortFailed;
  return r;
}

int32_t CScalesKRD4::SendText(const char* text) {
  if (text == nullptr) return kPortFailed;
  int32_t e = EnsureConnected();
  if (e != 0) return e;
  try {
    Frame frame = LayOutText(text);
    // A text that did not go out whole is lost and said so; the port closes, so that the
    // next text starts a whole frame on a reopened port.
    if (port_.Write(frame.data(), static_cast<int32_t>(frame.size())) != static_cast<int32_t>(frame.size())) {
      Disconnect();
      return kPortFailed;
    }
    ReleaseConnection();
  } catch (const std::exception&) {
    Disconnect();
    return kPortFailed;
  }
  return kDone;
}

}  // namespace driver
