// The speaker beep: a short 1 kHz tone from timer channel 2, gated on and
// off through port 61h. Silent while the beep_off setting is on.
//
// The tone is not waited out: Beep switches the speaker on and leaves the
// switching off to BeepTone, a machine device that does it when the
// tone's time is up, wherever the system is then. So a peer that sends
// BEL after BEL cannot hold the terminal; a beep while one sounds makes
// that tone last its full length from now instead of queueing behind it.
#pragma once

#include "host/clock/clock.h"
#include "host/machine/machine.h"

namespace kvt {

struct System;

class BeepTone final : public host::Device {
 public:
  // Six hundredths of a second.
  static constexpr host::Nanos kLength = 60 * host::kMilli;

  BeepTone() = default;
  // The machine outlives the system that owns the tone.
  ~BeepTone() override {
    if (machine_ != nullptr) machine_->Detach(*this);
  }
  BeepTone(const BeepTone&) = delete;
  BeepTone& operator=(const BeepTone&) = delete;

  // The tone is to end at the time given (a later end than the one set
  // wins); the device is attached to the machine on first use. Returns
  // false when the machine has no room for another device.
  bool EndAt(host::Machine& machine, host::Nanos end);

  void Poll(host::Nanos now) override { Timed(now); }
  void AddWaits(host::WaitSet& set) override { set.WakeAt(end_); }
  void Timed(host::Nanos now) override;

 private:
  host::Machine* machine_ = nullptr;
  host::Nanos end_ = host::kNoDeadline;
};

void Beep(System& sys);

}  // namespace kvt
