#include "serial/uart_driver.h"

#include <algorithm>
#include <cstring>

#include "platform/control_codes.h"
#include "system/system.h"

namespace kvt {
namespace {

constexpr std::uint16_t kPicCommand = 0x20;
constexpr std::uint16_t kPicMask = 0x21;
constexpr std::uint8_t kEndOfInterrupt = 0x20;

constexpr std::uint8_t kIerOff = 0x00;
constexpr std::uint8_t kIerReceive = 0x01;
constexpr std::uint8_t kIerTransmit = 0x02;
constexpr std::uint8_t kIerBoth = 0x03;

constexpr std::uint8_t kMcrAllOn = 0x0B;   // DTR, RTS, OUT2
constexpr std::uint8_t kMcrRtsOff = 0x09;  // DTR, OUT2

constexpr std::uint8_t kLsrDataReady = 0x01;
constexpr std::uint8_t kLsrThrEmpty = 0x20;
constexpr std::uint8_t kMsrCts = 0x10;

// The index after i in a ring of the given size.
std::uint16_t Next(std::uint16_t i, std::uint16_t size) {
  return i + 1 == size ? 0 : static_cast<std::uint16_t>(i + 1);
}

host::Machine& M(System& sys) {
  return sys.host.machine;
}

// The handler's receive part: keep the byte if there is room, and ask the
// peer to stop once the ring is more than half full.
void StoreReceived(System& sys, std::uint8_t b) {
  SerialState& s = sys.serial;
  ReceiveRing& ring = s.receive_ring;
  if (ring.count < kReceiveRingSize) {
    ring.data[ring.write_index] = b;
    ring.write_index = Next(ring.write_index, kReceiveRingSize);
    ++ring.count;
  }
  if (ring.count > kStopPeerAbove && s.flow_mode != kFlowNone && !s.peer_stopped) {
    s.peer_stopped = 1;
    if (s.flow_mode == kFlowXonXoff) {
      s.xoff_pending = 1;
    } else if (s.flow_mode == kFlowRtsCts) {
      M(sys).Out(s.ports.modem_control, kMcrRtsOff);
    }
  }
}

// The writes that end the handler's transmit part: a byte for the holding
// register, then interrupt enable; -1 where it writes none.
struct TransmitWrites {
  int data = -1;
  int interrupt_enable = -1;
};

// The handler's transmit part after its read of modem status: at most one
// byte out, then the choice of the next interrupt enable value and the
// stall rule.
TransmitWrites TransmitRule(SerialState& s, std::uint8_t lsr, std::uint8_t msr) {
  TransmitRing& ring = s.transmit_ring;
  TransmitWrites w;
  if (!(msr & kMsrCts) || !(lsr & kLsrThrEmpty)) {
    s.transmit_busy = 1;
  } else if (!s.transmit_allowed) {
    w.interrupt_enable = kIerReceive;  // held by the peer's XOFF: no stall
    return w;
  } else {
    s.transmit_busy = 0;
    if (s.xon_pending) {
      s.xon_pending = 0;
      w.data = kXon;
    } else if (s.xoff_pending) {
      s.xoff_pending = 0;
      w.data = kXoff;
    } else if (ring.count == 0) {
      w.interrupt_enable = kIerReceive;
      return w;
    } else {
      w.data = ring.data[ring.read_index];
      ring.read_index = Next(ring.read_index, kTransmitRingSize);
      --ring.count;
      s.stall_count = 0;
    }
  }
  if (ring.count == 0) {
    // A flow control byte that waits only for the holding register to empty
    // keeps the transmitter interrupt on: the peer may have stopped sending,
    // and no received byte would come to send it. Off while CTS is off, so
    // nothing spins.
    bool control_waits = (s.xon_pending || s.xoff_pending) && (msr & kMsrCts) && s.transmit_allowed;
    w.interrupt_enable = control_waits ? kIerBoth : kIerReceive;
    return w;
  }
  ++s.stall_count;
  if (s.stall_count <= kStallRuns) {
    w.interrupt_enable = kIerBoth;
  } else {
    // Interrupt enable stays 0: neither receive nor transmit until the UART
    // is programmed again.
    s.stall_count = 0;
    s.transmit_stalled = 1;
  }
  return w;
}

void TransmitPart(System& sys, std::uint8_t lsr) {
  SerialState& s = sys.serial;
  host::Machine& m = M(sys);
  const TransmitWrites w = TransmitRule(s, lsr, m.In(s.ports.modem_status));
  if (w.data >= 0) m.Out(s.ports.data, static_cast<std::uint8_t>(w.data));
  if (w.interrupt_enable >= 0) {
    m.Out(s.ports.interrupt_enable, static_cast<std::uint8_t>(w.interrupt_enable));
  }
}

}  // namespace

void InstallUart(System& sys) {
  SerialState& s = sys.serial;
  bool com1 = sys.startup.com_port <= 1;  // 2 or more: COM2
  std::uint16_t base = M(sys).BiosWord(com1 ? 0 : 2);
  s.ports = UartPorts{
      {base},
      {static_cast<std::uint16_t>(base + 1)},
      {static_cast<std::uint16_t>(base + 2)},
      {static_cast<std::uint16_t>(base + 3)},
      {static_cast<std::uint16_t>(base + 4)},
      {static_cast<std::uint16_t>(base + 5)},
      {static_cast<std::uint16_t>(base + 6)},
  };
  s.vector = com1 ? 0x0C : 0x0B;
  s.irq_mask_bit = com1 ? 0x10 : 0x08;
  s.saved_vector = sys.host.dos.GetVector(s.vector);
  sys.host.dos.SetVector(s.vector, host::InterruptVector{&UartInterrupt, &sys, &UartReceivedRun});
}

void ReleaseUart(System& sys) {
  SerialState& s = sys.serial;
  MaskUartIrq(sys);
  M(sys).Out(s.ports.modem_control, 0);
  M(sys).Out(s.ports.interrupt_enable, kIerOff);
  sys.host.dos.SetVector(s.vector, s.saved_vector);
}

void MaskUartIrq(System& sys) {
  host::Machine& m = M(sys);
  m.DisableInterrupts();
  m.Out(kPicMask, static_cast<std::uint8_t>(m.In(kPicMask) | sys.serial.irq_mask_bit));
  m.EnableInterrupts();
}

void UnmaskUartIrq(System& sys) {
  host::Machine& m = M(sys);
  m.DisableInterrupts();
  m.Out(kPicMask, static_cast<std::uint8_t>(m.In(kPicMask) & ~sys.serial.irq_mask_bit));
  m.EnableInterrupts();
}

void ProgramUart(System& sys) {
  SerialState& s = sys.serial;
  host::Machine& m = M(sys);
  const LineSettings& ls = s.line_settings;
  // The pause after each register write (uart_write_delay) is left out: the
  // emulated UART takes every write at once.
  MaskUartIrq(sys);

  m.Out(s.ports.fifo_control, 0x00);
  m.Out(s.ports.fifo_control, 0xC1);
  if ((m.In(s.ports.fifo_control) & 0xC0) == 0xC0) {
    m.Out(s.ports.fifo_control, 0x81);  // FIFO on, receive trigger at 8 bytes
  }

  std::uint16_t divisor = BaudDivisor(ls.baud_index);
  m.Out(s.ports.line_control, 0x80);
  m.Out(s.ports.interrupt_enable, static_cast<std::uint8_t>(divisor >> 8));
  m.Out(s.ports.data, static_cast<std::uint8_t>(divisor & 0xFF));

  s.flow_mode = FlowModeFor(ls);
  m.Out(s.ports.line_control, LineControlValue(ls.mode));

  m.Out(s.ports.modem_control, kMcrAllOn);
  m.Out(s.ports.interrupt_enable, kIerReceive);

  // The stall ends before the IRQ is unmasked: an interrupt already waiting
  // is taken at the unmask and must not find the driver still stalled, or
  // it would leave interrupt enable at 0 for good.
  s.transmit_stalled = 0;
  UnmaskUartIrq(sys);
}

void ResetRings(System& sys) {
  SerialState& s = sys.serial;
  M(sys).DisableInterrupts();
  s.receive_ring.count = s.receive_ring.write_index = s.receive_ring.read_index = 0;
  s.transmit_ring.count = s.transmit_ring.write_index = s.transmit_ring.read_index = 0;
  M(sys).EnableInterrupts();
}

void ResetFlowState(System& sys) {
  SerialState& s = sys.serial;
  M(sys).DisableInterrupts();
  s.xon_pending = 0;
  s.xoff_pending = 0;
  s.peer_stopped = 0;
  s.transmit_allowed = 1;
  M(sys).EnableInterrupts();
}

namespace {

// The line is looked at when the ring has nothing for the caller: what it
// holds then enters the UART and, through the interrupt, the ring.
[[gnu::noinline]] void PollLine(System& sys) {
  M(sys).ReceivePoll();
}

// Below 512 after a read, the peer that was asked to stop may send again.
[[gnu::noinline]] void ResumePeer(System& sys) {
  SerialState& s = sys.serial;
  s.peer_stopped = 0;
  if (s.flow_mode == kFlowXonXoff) {
    if (s.xoff_pending) {
      // The stop request has not gone out yet: withdrawing it is the
      // resume. Sending XON ahead of it would leave the peer stopped.
      s.xoff_pending = 0;
    } else {
      s.xon_pending = 1;
    }
    M(sys).Out(s.ports.interrupt_enable, kIerBoth);
  } else if (s.flow_mode == kFlowRtsCts) {
    M(sys).Out(s.ports.modem_control, kMcrAllOn);
  }
}

}  // namespace

std::uint8_t FlowModeFor(const LineSettings& ls) {
  if (ls.mode & kModeXonXoff) return kFlowXonXoff;
  if (ls.hard_flow) return kFlowRtsCts;
  return kFlowNone;
}

std::optional<std::uint8_t> ReadReceived(System& sys) {
  SerialState& s = sys.serial;
  ReceiveRing& ring = s.receive_ring;
  if (ring.count == 0) {
    PollLine(sys);
    if (ring.count == 0) return std::nullopt;
  }
  const std::uint8_t b = ring.data[ring.read_index];
  ring.read_index = Next(ring.read_index, kReceiveRingSize);
  --ring.count;
  if (ring.count < kResumePeerBelow && s.peer_stopped) ResumePeer(sys);
  return b;
}

std::size_t ReadReceivedBytes(System& sys, std::span<std::uint8_t> out) {
  SerialState& s = sys.serial;
  ReceiveRing& ring = s.receive_ring;
  if (ring.count == 0) PollLine(sys);
  const std::size_t n = std::min<std::size_t>(out.size(), ring.count);
  const std::size_t first = std::min<std::size_t>(n, kReceiveRingSize - ring.read_index);
  std::memcpy(out.data(), &ring.data[ring.read_index], first);
  std::memcpy(out.data() + first, &ring.data[0], n - first);
  ring.read_index =
      static_cast<decltype(ring.read_index)>((ring.read_index + n) % kReceiveRingSize);
  ring.count = static_cast<decltype(ring.count)>(ring.count - n);
  // Nothing happens between the bytes that a read one at a time would
  // see: the peer is resumed once, as the first of those reads would.
  if (n != 0 && ring.count < kResumePeerBelow && s.peer_stopped) ResumePeer(sys);
  return n;
}

void QueueTransmit(System& sys, std::uint8_t b) {
  SerialState& s = sys.serial;
  TransmitRing& ring = s.transmit_ring;
  if (ring.count < kTransmitRingSize) {
    ring.data[ring.write_index] = b;
    ring.write_index = Next(ring.write_index, kTransmitRingSize);
    ++ring.count;
  }
  M(sys).Out(s.ports.interrupt_enable, kIerTransmit);
}

void KickTransmitter(System& sys) {
  SerialState& s = sys.serial;
  if (s.transmit_ring.count != 0 && !s.transmit_stalled) {
    M(sys).Out(s.ports.interrupt_enable, kIerBoth);
  }
}

void UartInterrupt(void* context) {
  System& sys = *static_cast<System*>(context);
  SerialState& s = sys.serial;
  host::Machine& m = M(sys);
  // Handlers never nest on the emulated machine, so the handler runs with
  // interrupts on as it may.
  m.Out(s.ports.interrupt_enable, kIerOff);
  if (!s.transmit_stalled) {
    std::uint8_t lsr = m.In(s.ports.line_status);
    if (lsr & kLsrDataReady) {
      std::uint8_t b = m.In(s.ports.data);
      if (s.flow_mode == kFlowXonXoff && b == kXoff) {
        s.transmit_allowed = 0;
      } else if (s.flow_mode == kFlowXonXoff && b == kXon) {
        s.transmit_allowed = 1;
      } else {
        StoreReceived(sys, b);
      }
    }
    TransmitPart(sys, lsr);
  }
  m.Out(kPicCommand, kEndOfInterrupt);
}

std::size_t UartReceivedRun(void* context, const host::ReceivedRun& run) {
  System& sys = *static_cast<System*>(context);
  SerialState& s = sys.serial;
  // A run with something to send, or a stalled driver, is the handler's.
  if (s.transmit_stalled || s.transmit_ring.count != 0 || s.xon_pending || s.xoff_pending) return 0;
  std::size_t runs = run.count;
  if (s.flow_mode == kFlowXonXoff) {
    // A flow control byte from the peer is obeyed by its own run.
    const std::uint8_t* end = run.bytes + runs;
    runs = static_cast<std::size_t>(
        std::find_if(run.bytes, end, [](std::uint8_t b) { return b == kXon || b == kXoff; }) -
        run.bytes);
  }
  ReceiveRing& ring = s.receive_ring;
  if (s.flow_mode != kFlowNone && !s.peer_stopped) {
    // The byte that takes the count above the stop threshold asks the peer
    // to stop in its run.
    const std::size_t below = ring.count < kStopPeerAbove ? kStopPeerAbove - ring.count : 0;
    runs = std::min(runs, below);
  }
  if (runs == 0) return 0;
  // Each run stores its byte while the ring has room; the rest are lost.
  const std::size_t stored = std::min<std::size_t>(runs, kReceiveRingSize - ring.count);
  ring.write_index = CopyIntoRing(ring.data, ring.write_index, std::span(run.bytes, stored));
  ring.count = static_cast<std::uint16_t>(ring.count + stored);
  // The transmit part of every run, with nothing queued, sets the busy flag
  // alike and writes interrupt enable 1 again; the machine makes that write.
  TransmitRule(s, run.line_status, run.modem_status);
  return runs;
}

}  // namespace kvt
