#pragma once
// A timer a window owns for its model: started for one tick, after which the window calls
// the model's handler. A shell uses its framework's timer; tests fire it themselves.
namespace admin {

class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
  virtual void Start(int milliseconds) = 0;
  virtual void Stop() = 0;
  virtual bool IsActive() const = 0;
};

}  // namespace admin
