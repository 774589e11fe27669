#pragma once
// A model's one-shot timer on a window's WM_TIMER: the window calls Fired() for its id.
#include <windows.h>

#include <functional>

#include "admin/core/one_shot_timer.h"

namespace admin::win32 {

class WindowTimer : public OneShotTimer {
 public:
  WindowTimer(UINT_PTR id, std::function<void()> fired) : id_(id), fired_(std::move(fired)) {}
  ~WindowTimer() override { Stop(); }
  void SetWindow(HWND window) { window_ = window; }
  UINT_PTR Id() const { return id_; }

  void Start(int milliseconds) override {
    active_ = SetTimer(window_, id_, static_cast<UINT>(milliseconds), nullptr) != 0;
  }
  void Stop() override {
    if (active_ && window_ != nullptr) KillTimer(window_, id_);
    active_ = false;
  }
  bool IsActive() const override { return active_; }
  // The window's WM_TIMER for this id: one tick only.
  void Fired() {
    Stop();
    fired_();
  }

 private:
  UINT_PTR id_;
  std::function<void()> fired_;
  HWND window_ = nullptr;
  bool active_ = false;
};

}  // namespace admin::win32
