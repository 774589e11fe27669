#pragma once
// A model's timer on Qt's event loop: `fired` runs at the tick.
#include <QTimer>
#include <functional>

#include "admin/core/one_shot_timer.h"

namespace admin {

class QtOneShotTimer : public OneShotTimer {
 public:
  QtOneShotTimer(QObject* owner, const char* name, std::function<void()> fired) : timer_(new QTimer(owner)) {
    timer_->setObjectName(QString::fromLatin1(name));
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, owner, std::move(fired));
  }
  void Start(int milliseconds) override { timer_->start(milliseconds); }
  void Stop() override { timer_->stop(); }
  bool IsActive() const override { return timer_->isActive(); }

 private:
  QTimer* timer_;  // owned by the window
};

}  // namespace admin
