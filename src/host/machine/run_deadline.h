// The run-time limit of --timeout: a machine device whose deadline ends the
// idle wait, and which calls its action at the first look after the
// deadline, wherever the system is (the terminal loop, a dialog, a wait).
#pragma once

#include <functional>

#include "host/machine/machine.h"

namespace kvt::host {

class RunDeadline final : public Device {
 public:
  RunDeadline(Nanos deadline, std::function<void()> action)
      : deadline_(deadline), action_(std::move(action)) {}

  void Poll(Nanos now) override {
    if (now < deadline_ || fired_) return;
    fired_ = true;
    action_();
  }
  void AddWaits(WaitSet& set) override {
    if (!fired_) set.WakeAt(deadline_);
  }

 private:
  Nanos deadline_;
  std::function<void()> action_;
  bool fired_ = false;
};

}  // namespace kvt::host
