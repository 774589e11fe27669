#include "driver/core/display_connects.h"

#include <utility>

namespace driver::core {
namespace {

class ToDisplays final : public link::ConnectOutcomes {
 public:
  explicit ToDisplays(const std::vector<Display*>& displays) : displays_(displays) {}
  void Connected(size_t target, std::unique_ptr<link::TcpClientSocket> socket) override {
    displays_[target]->TakeConnection(std::move(socket));
  }
  void Failed(size_t target, platform::LinkFailure failure) override {
    displays_[target]->ConnectionFailed(std::move(failure));
  }

 private:
  const std::vector<Display*>& displays_;
};

}  // namespace

void ConnectTogether(const std::vector<Display*>& displays) {
  std::vector<link::ConnectTarget> targets;
  targets.reserve(displays.size());
  for (const Display* d : displays) targets.push_back({d->ConnectionName(), d->TcpPort()});
  ToDisplays outcomes(displays);
  ConnectTogether(targets, outcomes);
}

}  // namespace driver::core
