#include "driver/link/display_link.h"

#include "platform/system_error.h"

namespace driver::link {

DisplayLink::~DisplayLink() { Close(); }

int32_t DisplayLink::OpenComPort(const char* deviceName, int32_t baudRate) {
  Close();
  if (deviceName == nullptr) {
    lastFailure_ = platform::InvalidArgumentText();
    return 1;
  }
  auto port = std::make_unique<COMPort>();
  try {
    port->Open(deviceName, baudRate);
  } catch (const COMPortError& e) {
    lastFailure_ = e.Reason();
    return 1;
  }
  serial_ = std::move(port);
  return 0;
}

int32_t DisplayLink::OpenTcpConnection(const char* host, int32_t port) {
  Close();
  socket_ = std::make_unique<TcpClientSocket>();
  if (socket_->Connect(host, port) != 0) {
    lastFailure_ = socket_->LastError();
    Close();
    return 1;
  }
  return 0;
}

void DisplayLink::AdoptTcpConnection(std::unique_ptr<TcpClientSocket> socket) {
  Close();
  socket_ = std::move(socket);
}

int32_t DisplayLink::Close() {
  socket_.reset();
  if (serial_) {
    // The handle is gone whatever the system said about closing it.
    try {
      serial_->Close();
    } catch (const COMPortError&) {
    }
    serial_.reset();
  }
  return 0;
}

int32_t DisplayLink::Write(const void* bytes, int32_t count) {
  if (socket_) {
    int32_t r = socket_->SendAll(bytes, count, 0);
    // Fewer bytes than asked: a wait for the converter ran out.
    if (r < count) lastFailure_ = socket_->LastError();
    if (r >= 0) return r;
    Close();
    return 0;
  }
  if (serial_) {
    try {
      return static_cast<int32_t>(serial_->Write(bytes, count > 0 ? static_cast<size_t>(count) : 0));
    } catch (const COMPortError& e) {
      lastFailure_ = e.Reason();
      Close();
      return -2;
    }
  }
  return -1;
}

void DisplayLink::KeepAlive() {
  if (socket_) socket_->KeepAlive();
}

void DisplayLink::CloseIfPeerGone() {
  if (socket_ && socket_->WatchPeer(0) != platform::PeerState::Open) Close();
}

bool DisplayLink::ResetAfterWrite(int waitMs) {
  if (!socket_) return false;
  const platform::PeerState state = socket_->WatchPeer(waitMs);
  if (state == platform::PeerState::Open) return false;
  if (state == platform::PeerState::Failed) lastFailure_ = socket_->LastError();
  Close();
  return state == platform::PeerState::Failed;
}

int32_t DisplayLink::GetState() const {
  if (socket_) return socket_->IsValid() ? 0 : 2;
  return serial_ ? 0 : 2;
}

}  // namespace driver::link
