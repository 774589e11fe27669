#include "admin/discovery/udp_endpoint.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <cerrno>
#include <system_error>

#include "admin/core/discovery/datagrams.h"

namespace admin::discovery {
namespace {
constexpr int kPauseRounds = 10;
constexpr int kPauseRoundMs = 30;

std::string PortText() { return "UDP port " + std::to_string(kDiscoveryPort) + ": "; }
}  // namespace

DiscoveryEndpoint::DiscoveryEndpoint(DatagramHandler handler) : handler_(std::move(handler)) {}

DiscoveryEndpoint::~DiscoveryEndpoint() { Close(); }

bool DiscoveryEndpoint::Open(std::string& error) {
  Close();
  auto socket = std::make_unique<QUdpSocket>();
  // Qt makes every UDP socket broadcast-capable; no further option is needed.
  if (!socket->bind(QHostAddress::AnyIPv4, kDiscoveryPort, QAbstractSocket::DontShareAddress)) {
    error = PortText() + socket->errorString().toStdString();
    return false;
  }
  QObject::connect(socket.get(), &QUdpSocket::readyRead, socket.get(), [this] { ReadPendingDatagrams(); });
  socket_ = std::move(socket);
  return true;
}

void DiscoveryEndpoint::Close() {
  if (socket_) {
    socket_->disconnect();
    socket_->close();
    socket_.reset();
  }
}

bool DiscoveryEndpoint::IsOpen() const { return socket_ != nullptr; }

bool DiscoveryEndpoint::Broadcast(std::string_view bytes, std::string& error) {
  if (!socket_) {
    error = PortText() + "the endpoint is not open";
    return false;
  }
  errno = 0;
  const qint64 sent = socket_->writeDatagram(bytes.data(), static_cast<qint64>(bytes.size()), QHostAddress::Broadcast,
                                             kDiscoveryPort);
  const int systemError = errno;
  if (sent != static_cast<qint64>(bytes.size())) {
    error = PortText() + "sending to " + kBroadcastAddress + " failed: " + socket_->errorString().toStdString();
    // Qt words most send failures the same way; the system's own reason tells them apart.
    if (systemError != 0) error += " (" + std::system_category().message(systemError) + ")";
    return false;
  }
  return true;
}

bool DiscoveryEndpoint::Search(std::string& error) {
  if (!Broadcast(kFirstProbe, error)) return false;
  for (int i = 0; i < kPauseRounds; ++i) {
    QThread::msleep(kPauseRoundMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return Broadcast(kSecondProbe, error);
}

void DiscoveryEndpoint::ProcessEventsFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

void DiscoveryEndpoint::ReadPendingDatagrams() {
  // The handler may close the endpoint; stop reading then.
  while (socket_ && socket_->hasPendingDatagrams()) {
    const QNetworkDatagram datagram = socket_->receiveDatagram();
    if (!datagram.isValid()) break;
    const QByteArray data = datagram.data();
    handler_(std::string(data.constData(), static_cast<std::size_t>(data.size())));
  }
}

}  // namespace admin::discovery
