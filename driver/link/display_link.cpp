#include "driver/link/display_link.h"

namespace driver::link {

DisplayLink::~DisplayLink() { Close(); }

bool DisplayLink::OpenComPort(const char* deviceName, int32_t baudRate) {
  Close();
  if (deviceName == nullptr) {
    lastFailure_ = platform::InvalidArgumentFailure();
    return false;
  }
  auto port = std::make_unique<COMPort>();
  if (!port->Open(deviceName, baudRate)) {
    lastFailure_ = port->LastFailure();
    return false;
  }
  serial_ = std::move(port);
  return true;
}

bool DisplayLink::OpenTcpConnection(const char* host, int32_t port) {
  Close();
  socket_ = std::make_unique<TcpClientSocket>();
  if (!socket_->Connect(host, port)) {
    lastFailure_ = socket_->LastFailure();
    Close();
    return false;
  }
  return true;
}

void DisplayLink::AdoptTcpConnection(std::unique_ptr<TcpClientSocket> socket) {
  Close();
  socket_ = std::move(socket);
}

void DisplayLink::Close() {
  socket_.reset();
  // The handle is gone whatever the system said about closing it.
  if (serial_) serial_->Close();
  serial_.reset();
}

bool DisplayLink::Write(const void* bytes, int32_t count) {
  const int32_t wanted = count > 0 ? count : 0;
  if (socket_) {
    const int32_t r = socket_->SendAll(bytes, count, 0);
    if (r == wanted) return true;
    // Fewer bytes than asked: a wait for the converter ran out; none: the send failed.
    lastFailure_ = socket_->LastFailure();
    if (r < 0) Close();
  } else if (serial_) {
    if (serial_->Write(bytes, static_cast<size_t>(wanted))) return true;
    lastFailure_ = serial_->LastFailure();
    Close();
  }
  // Whatever the system said, these bytes are lost (unless the connection was).
  lastFailure_ = platform::WriteFailure(std::move(lastFailure_));
  return false;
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
  if (state == platform::PeerState::Failed) lastFailure_ = socket_->LastFailure();
  Close();
  return state == platform::PeerState::Failed;
}

int32_t DisplayLink::GetState() const {
  if (socket_) return socket_->IsValid() ? 0 : 2;
  return serial_ ? 0 : 2;
}

}  // namespace driver::link
