#pragma once
// The display behind a converter in TCP-server mode: it listens on 127.0.0.1, serves one
// client at a time, and a new connection replaces the old one.
#include <memory>

#include "sim/display-sim/line_endpoint.h"

namespace display_sim {

class TcpEndpoint final : public LineEndpoint {
 public:
  // Listens on 127.0.0.1:port (0: any free port); nullptr with `error` on failure.
  static std::unique_ptr<TcpEndpoint> Listen(int port, std::string& error);
  ~TcpEndpoint() override;

  std::string Address() const override;
  std::vector<pollfd> PollSet() override;
  LineInput Service(const std::vector<pollfd>& ready) override;
  void Write(std::string_view bytes) override;

 private:
  TcpEndpoint(int listener, int port) : listener_(listener), port_(port) {}
  void DropClient();

  int listener_;
  int port_;
  int client_ = -1;
};

}  // namespace display_sim
