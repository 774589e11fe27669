#pragma once
// The display on a pseudo-terminal: the driver opens the slave end (through a symbolic
// link), the display sits on the master end, which also sees the line settings the
// driver gave the slave.
#include <memory>

#include "sim/display-sim/line_endpoint.h"

namespace display_sim {

class PtyEndpoint final : public LineEndpoint {
 public:
  // Opens the pair and points `link` at the slave; nullptr with `error` on failure.
  static std::unique_ptr<PtyEndpoint> Open(const std::string& link, std::string& error);
  ~PtyEndpoint() override;

  std::string Address() const override { return slavePath_; }
  std::vector<pollfd> PollSet() override;
  LineInput Service(const std::vector<pollfd>& ready) override;
  void Write(std::string_view bytes) override;

 private:
  PtyEndpoint(int master, int watch, std::string slavePath, std::string link);
  std::optional<LineFraming> SenderFraming() const;

  int master_;
  int watch_;  // epoll set holding the master
  std::string slavePath_;
  std::string link_;
};

}  // namespace display_sim
