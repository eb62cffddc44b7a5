#include "serial/transmit.h"

#include "console/beep.h"
#include "core/system.h"
#include "host/uart/uart.h"
#include "platform/timers.h"
#include "serial/uart_driver.h"

namespace kvt {
namespace {

constexpr std::uint8_t kBreakBit = 0x40;
constexpr std::uint32_t kBreakMicroseconds = 150'000;
constexpr int kCutTicks = 20;

// A pause through the machine clock, serving interrupts and devices. Short
// ones spin on safe points: the idle wait cannot sleep for less than a
// millisecond.
void Pause(System& sys, host::Nanos length) {
  host::Machine& m = *sys.host.machine;
  host::Nanos deadline = m.clock().Now() + length;
  if (length >= host::kMilli) {
    m.WaitUntil(deadline);
    return;
  }
  while (m.clock().Now() < deadline) m.SafePoint();
}

// One byte into the transmit ring: dropped while the transmitter is
// stalled, otherwise after a pause while the UART is busy, a wait while
// the ring is nearly full (given up when the ring stays full) and, on a
// line with a wire, the wire's pace.
void SendOne(System& sys, std::uint8_t b) {
  SerialState& s = sys.serial;
  if (s.transmit_stalled) return;  // dropped
  if (s.transmit_busy) Pause(sys, kBusyPause);

  ApplyTransmitThrottle(sys);

  // Lines without a wire take bytes as fast as they come: no pause.
  const host::Uart* uart = sys.host.uart;
  if (uart != nullptr && uart->HasWire()) {
    Pause(sys, kBytePause);
    if (s.transmit_ring.count > kWirePaceAbove) Pause(sys, uart->CharacterTime());
  }

  QueueTransmit(sys, b);
}

}  // namespace

void ApplyTransmitThrottle(System& sys) {
  SerialState& s = sys.serial;
  if (s.transmit_ring.count <= kThrottleAbove) {
    s.throttle_given_up = 0;
  } else if (!s.throttle_given_up) {
    DelayHundredths(sys, 50);
    if (s.transmit_ring.count >= kThrottleAgainFrom) DelayHundredths(sys, 50);
    if (s.transmit_ring.count > kThrottleAbove) s.throttle_given_up = 1;
  }
}

void SendByte(System& sys, std::uint8_t b) {
  SendOne(sys, b);
  if (b == '\r' && sys.terminal.lf_after_sent_cr) SendOne(sys, '\n');
}

void SendRawByte(System& sys, std::uint8_t b) {
  SendOne(sys, b);
}

void SendBreak(System& sys) {
  SerialState& s = sys.serial;
  host::Machine& m = *sys.host.machine;
  Beep(sys);
  MaskUartIrq(sys);
  std::uint8_t lcr = m.In(s.ports.line_control);
  m.Out(s.ports.line_control, static_cast<std::uint8_t>(lcr | kBreakBit));
  sys.host.dos->Wait(kBreakMicroseconds);
  m.Out(s.ports.line_control, static_cast<std::uint8_t>(lcr & ~kBreakBit));
  UnmaskUartIrq(sys);
}

void CutLine(System& sys) {
  MaskUartIrq(sys);
  sys.host.machine->Out(sys.serial.ports.modem_control, 0);
  WaitTicks(sys, kCutTicks);
  ResetRings(sys);
  ResetFlowState(sys);
  ProgramUart(sys);
  UnmaskUartIrq(sys);
}

}  // namespace kvt
