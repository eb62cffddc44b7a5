#include "serial/transmit.h"

#include <algorithm>

#include "console/beep.h"
#include "host/uart/uart.h"
#include "platform/timers.h"
#include "serial/uart_driver.h"
#include "system/system.h"

namespace kvt {
namespace {

constexpr std::uint8_t kBreakBit = 0x40;
constexpr std::uint32_t kBreakMicroseconds = 150'000;
constexpr int kCutTicks = 20;
// A line without a wire that takes nothing from a full host buffer for this
// long has stopped; while it is behind, it is looked at this often.
constexpr host::Nanos kHostLineStopped = 20 * host::kMilli;
constexpr host::Nanos kHostLineLook = 1 * host::kMilli;

// A pause through the machine clock, serving interrupts and devices. Short
// ones spin on safe points: the idle wait cannot sleep for less than a
// millisecond.
void Pause(System& sys, host::Nanos length) {
  host::Machine& m = sys.host.machine;
  host::Nanos deadline = m.clock().Now() + length;
  if (length >= host::kMilli) {
    m.WaitUntil(deadline);
    return;
  }
  while (m.clock().Now() < deadline) m.SafePoint();
}

// A line without a wire takes bytes as fast as the host lets it. While the
// host buffer in front of it is full, a sender waits for the line to take
// some, as a write to it would, instead of filling the ring towards the
// throttle's half-second waits. A line that takes nothing for a while has
// stopped; it is not waited for again until it has taken bytes, and the
// throttle deals with a ring that stays full.
void WaitForHostLine(System& sys, const host::Uart& uart) {
  SerialState& s = sys.serial;
  if (!uart.OutputBackedUp()) {
    s.host_line_stopped = 0;
    return;
  }
  if (s.host_line_stopped) return;
  host::Machine& m = sys.host.machine;
  const host::Nanos give_up = m.clock().Now() + kHostLineStopped;
  while (uart.OutputBackedUp()) {
    const host::Nanos now = m.clock().Now();
    if (now >= give_up) {
      s.host_line_stopped = 1;
      return;
    }
    m.WaitUntil(std::min(give_up, now + kHostLineLook));
  }
}

// One byte into the transmit ring: dropped while the transmitter is
// stalled, otherwise after a pause while the UART is busy, a wait while a
// line without a wire is behind, a wait while the ring is nearly full
// (given up when the ring stays full) and, on a line with a wire, the
// wire's pace.
void SendOne(System& sys, std::uint8_t b) {
  SerialState& s = sys.serial;
  if (s.transmit_stalled) return;  // dropped
  if (s.transmit_busy) Pause(sys, kBusyPause);

  const host::Uart* uart = sys.host.uart;
  if (uart != nullptr && !uart->HasWire()) WaitForHostLine(sys, *uart);

  ApplyTransmitThrottle(sys);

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

namespace {

// The driver as a byte sent now finds it when SendOne queues the byte into
// an empty ring without a pause, and the handler run that its write of
// interrupt enable causes sends the byte and writes 01h again.
bool SendsAtOnce(const System& sys) {
  const SerialState& s = sys.serial;
  const host::Uart* uart = sys.host.uart;
  return !s.transmit_stalled && !s.transmit_busy && s.transmit_ring.count == 0 &&
         s.transmit_allowed && !s.xon_pending && !s.xoff_pending &&
         (uart == nullptr || !uart->HasWire());
}

}  // namespace

void SendRawBytes(System& sys, std::span<const std::uint8_t> bytes) {
  SerialState& s = sys.serial;
  TransmitRing& ring = s.transmit_ring;
  while (!bytes.empty()) {
    const std::size_t n =
        SendsAtOnce(sys) ? sys.host.machine.PlainSend(s.vector, &UartInterrupt, bytes) : 0;
    if (n == 0) {
      SendOne(sys, bytes.front());
      bytes = bytes.subspan(1);
      continue;
    }
    // Each byte passed through the ring: in at the write index, out again
    // at once.
    ring.write_index = ring.read_index = CopyIntoRing(ring.data, ring.write_index, bytes.first(n));
    s.stall_count = 0;
    s.throttle_given_up = 0;
    bytes = bytes.subspan(n);
  }
}

void SendBreak(System& sys) {
  SerialState& s = sys.serial;
  host::Machine& m = sys.host.machine;
  Beep(sys);
  MaskUartIrq(sys);
  std::uint8_t lcr = m.In(s.ports.line_control);
  m.Out(s.ports.line_control, static_cast<std::uint8_t>(lcr | kBreakBit));
  sys.host.dos.Wait(kBreakMicroseconds);
  m.Out(s.ports.line_control, static_cast<std::uint8_t>(lcr & ~kBreakBit));
  UnmaskUartIrq(sys);
}

void CutLine(System& sys) {
  MaskUartIrq(sys);
  sys.host.machine.Out(sys.serial.ports.modem_control, 0);
  WaitTicks(sys, kCutTicks);
  ResetRings(sys);
  ResetFlowState(sys);
  ProgramUart(sys);
  UnmaskUartIrq(sys);
}

}  // namespace kvt
