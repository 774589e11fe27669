#include "platform/atomic_file.h"

#include <utility>

namespace platform {
namespace {
SaveStepObserver& Observer() {
  static SaveStepObserver observer;
  return observer;
}
}  // namespace

void SetSaveStepObserver(SaveStepObserver observer) { Observer() = std::move(observer); }

namespace detail {
void SaveStepReached(SaveStep step, const std::string& path) {
  if (Observer()) Observer()(step, path);
}
}  // namespace detail

}  // namespace platform
