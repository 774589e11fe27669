#include "platform/atomic_file.h"

#include <utility>

namespace platform {
namespace {
SaveStepObserver& Observer() {
  static SaveStepObserver observer;
  return observer;
}
}  // namespace

std::string NoLongerTheFileReadText() {
  return "no longer the file that was read: another program replaced or removed it meanwhile; nothing was saved";
}

void SetSaveStepObserver(SaveStepObserver observer) { Observer() = std::move(observer); }

namespace detail {
void SaveStepReached(SaveStep step, const std::string& path) {
  if (Observer()) Observer()(step, path);
}
}  // namespace detail

}  // namespace platform
