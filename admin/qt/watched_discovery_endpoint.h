#pragma once
// The converter search's endpoint for a Qt window: while it is open, the window's event
// loop wakes on its socket and calls `readable`, so that datagrams are handled on the
// window's thread.
#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "admin/core/discovery/discovery_endpoint.h"

namespace admin {

class WatchedDiscoveryEndpoint : public discovery::UdpDiscoveryEndpoint {
 public:
  explicit WatchedDiscoveryEndpoint(std::function<void()> readable) : readable_(std::move(readable)) {}
  ~WatchedDiscoveryEndpoint() override { Close(); }

  bool Open(std::string& error) override {
    // Opening again replaces the socket: the old watch goes first.
    notifier_.reset();
    if (!UdpDiscoveryEndpoint::Open(error)) return false;
    notifier_ = std::make_unique<QSocketNotifier>(static_cast<qintptr>(Socket().Handle()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readable_(); });
    return true;
  }

  void Close() override {
    // The watch ends before its socket closes.
    notifier_.reset();
    UdpDiscoveryEndpoint::Close();
  }

 private:
  std::function<void()> readable_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace admin
