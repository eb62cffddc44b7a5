#include "console/beep.h"

#include <cstdint>

#include "platform/timers.h"
#include "system/system.h"

namespace kvt {

namespace {

constexpr std::uint16_t kTimerControlPort = 0x43;
constexpr std::uint16_t kTimerChannel2Port = 0x42;
constexpr std::uint16_t kSpeakerPort = 0x61;
// Channel 2, low byte then high byte, mode 3 (square wave), binary.
constexpr std::uint8_t kChannel2SquareWave = 0xB6;
constexpr std::uint32_t kTimerInputHz = 1'193'180;
constexpr std::uint32_t kToneHz = 1'000;
constexpr std::uint8_t kGateAndSpeaker = 0x03;
constexpr std::uint8_t kToneHundredths = 6;

void SpeakerOff(host::Machine& machine) {
  machine.Out(kSpeakerPort, machine.In(kSpeakerPort) & static_cast<std::uint8_t>(~kGateAndSpeaker));
}

}  // namespace

bool BeepTone::EndAt(host::Machine& machine, host::Nanos end) {
  if (!machine.Attach(*this)) return false;
  machine_ = &machine;
  if (end_ == host::kNoDeadline || end > end_) end_ = end;
  machine.TimedAt(end_);
  return true;
}

void BeepTone::Timed(host::Nanos now) {
  if (end_ == host::kNoDeadline) return;
  if (now < end_) {
    machine_->TimedAt(end_);  // another device's time came first
    return;
  }
  // Cleared first: the port write is a safe point that may look here again.
  end_ = host::kNoDeadline;
  SpeakerOff(*machine_);
}

void Beep(System& sys) {
  if (sys.startup.beep_off) return;
  host::Machine& machine = sys.host.machine;
  const std::uint16_t divisor = static_cast<std::uint16_t>(kTimerInputHz / kToneHz);
  // The two divisor bytes must reach the latch as one pair.
  machine.DisableInterrupts();
  machine.Out(kTimerControlPort, kChannel2SquareWave);
  machine.Out(kTimerChannel2Port, static_cast<std::uint8_t>(divisor & 0xFF));
  machine.Out(kTimerChannel2Port, static_cast<std::uint8_t>(divisor >> 8));
  machine.EnableInterrupts();
  // The end is set before the speaker goes on, so that the end of a tone
  // still sounding cannot switch this one off at the port access.
  const bool timed = sys.console.tone.EndAt(machine, machine.clock().Now() + BeepTone::kLength);
  machine.Out(kSpeakerPort, machine.In(kSpeakerPort) | kGateAndSpeaker);
  // Without a device to end it, the tone is waited out here.
  if (!timed) {
    DelayHundredths(sys, kToneHundredths);
    SpeakerOff(machine);
  }
}

}  // namespace kvt
