#include "host/uart/uart.h"

#include <poll.h>

#include <algorithm>
#include <optional>

namespace kvt::host {
namespace {

constexpr std::uint8_t kIerReceived = 0x01;
constexpr std::uint8_t kIerTransmit = 0x02;
constexpr std::uint8_t kIerModem = 0x08;
constexpr std::uint8_t kLcrBreak = 0x40;

}  // namespace

Uart::Uart(Machine& machine, Line& line, UartModel model, std::uint16_t base, int irq)
    : UartCore(machine.pic(), line, irq, kInputBufferSize, kOutputBufferSize),
      machine_(machine),
      model_(model),
      base_(base),
      fast_registered_(
          machine.ports().Map(base, static_cast<std::uint16_t>(base + kScratch), *this) &&
          machine.AttachUart(*this, base)) {
  machine_.Attach(*this);
  ApplyFormat();
  RefreshModemStatus();
  SetMsr(msr_ & ~unsigned{kMsrDeltas});
}

Uart::~Uart() {
  pic_.SetLine(irq_, false);
  if (fast_registered_) machine_.DetachUart(*this);
  machine_.Detach(*this);
  machine_.ports().Unmap(*this);
}

std::uint8_t Uart::In(std::uint16_t port) {
  auto reg = static_cast<std::uint16_t>(port - base_);
  const std::optional<std::uint8_t> value = FastIn(reg);
  return value ? *value : InSlow(reg);
}

std::uint8_t Uart::InSlow(std::uint16_t reg) {
  // Most reads change no interrupt condition; only those that do (or the
  // wire's timing) look at the interrupt output again.
  bool changed = wire_;
  if (wire_) Advance(machine_.clock().Now());
  std::uint8_t value = 0xFF;
  switch (reg) {
    case kData:
      if (Dlab()) {
        value = dll_;
        break;
      }
      if (rx_count_ > 0) {
        TakeReceived();
        changed = true;
        if (wire_) Advance(machine_.clock().Now());
      }
      value = static_cast<std::uint8_t>(last_rbr_);
      break;
    case kInterruptEnable:
      value = Dlab() ? dlm_ : static_cast<std::uint8_t>(ier_);
      break;
    case kFifoControl:
      value = ReadIir();
      changed = true;
      break;
    case kLineControl:
      value = static_cast<std::uint8_t>(lcr_);
      break;
    case kModemControl:
      value = static_cast<std::uint8_t>(mcr_);
      break;
    case kLineStatus:
      value = LineStatus();
      break;
    case kModemStatus:
      value = static_cast<std::uint8_t>(msr_);
      changed |= (msr_ & kMsrDeltas) != 0;
      SetMsr(msr_ & ~unsigned{kMsrDeltas});
      break;
    default:
      value = scr_;
      break;
  }
  if (changed) UpdateInterrupt();
  return value;
}

void Uart::Out(std::uint16_t port, std::uint8_t value) {
  auto reg = static_cast<std::uint16_t>(port - base_);
  if (!FastOut(reg, value)) OutSlow(reg, value);
}

void Uart::OutSlow(std::uint16_t reg, std::uint8_t value) {
  if (wire_) {
    Advance(machine_.clock().Now());
    UpdateInterrupt();
  }
  switch (reg) {
    case kData:
      if (Dlab()) {
        dll_ = value;
        return;
      }
      if (wire_) {
        WriteThrWire(value);
      } else {
        WriteThr(value);
      }
      break;
    case kInterruptEnable:
      if (Dlab()) {
        dlm_ = value;
        return;
      }
      WriteIer(value);
      return;  // WriteIer drives the output itself
    case kFifoControl:
      WriteFcr(value);
      break;
    case kLineControl:
      WriteLcr(value);
      return;  // changes no interrupt condition
    case kModemControl:
      WriteMcr(value);
      break;
    case kLineStatus:
    case kModemStatus:
      return;  // read-only
    default:
      scr_ = value;
      return;
  }
  UpdateInterrupt();
}

std::uint8_t Uart::ReadIir() {
  std::uint8_t fifo = fifo_enabled_ ? 0xC0 : 0x00;
  if ((ier_ & kIerReceived) && rx_count_ > 0) return fifo | 0x04;
  if ((ier_ & kIerTransmit) && (conditions_ & kTransmitterEmpty)) {
    SetTransmitterEmpty(false);  // reading the identification clears this one
    return fifo | 0x02;
  }
  if ((ier_ & kIerModem) && (msr_ & kMsrDeltas)) return fifo;
  return fifo | 0x01;
}

void Uart::WriteThrWire(std::uint8_t value) {
  SetTransmitterEmpty(false);
  // A byte written over a full register replaces it, as on an 8250.
  thr_ = value;
  thr_full_ = true;
  thr_done_at_ = machine_.clock().Now() + char_time_;
  machine_.TimedAt(thr_done_at_);
}

void Uart::WriteFcr(std::uint8_t value) {
  if (model_ == UartModel::k8250) return;  // no FIFO: the register does not exist
  // Turning the FIFO on or off keeps what was received (the chip would
  // clear it): on a line without a wire that byte left the peer already and
  // must not be lost. Only an explicit clear drops it.
  fifo_enabled_ = (value & 0x01) != 0;
  rx_capacity_ = fifo_enabled_ ? kFifoSize : 1;
  if (value & 0x02) {
    rx_head_ = 0;
    rx_count_ = 0;
    conditions_ &= ~kReceivedData;
  }
}

void Uart::WriteLcr(std::uint8_t value) {
  bool brk = (value & kLcrBreak) != 0;
  const bool was_fast = fast();
  SetLcr(value);
  if (fast_registered_ && fast() != was_fast) machine_.UartModeChanged(*this);
  if (brk != break_) {
    break_ = brk;
    line_.SetBreak(brk);
  }
  // The format is taken when the divisor latch closes, so the line never
  // sees the half-programmed values in between.
  if (!Dlab()) ApplyFormat();
}

void Uart::WriteMcr(std::uint8_t value) {
  mcr_ = value & 0x1Fu;
  UpdateGate();
  bool dtr = (mcr_ & 0x01) != 0;
  bool rts = (mcr_ & 0x02) != 0;
  if (dtr != dtr_ || rts != rts_) {
    dtr_ = dtr;
    rts_ = rts;
    line_.SetModemControl(dtr, rts);
  }
}

void Uart::ApplyFormat() {
  unsigned divisor = static_cast<unsigned>(dll_) | (static_cast<unsigned>(dlm_) << 8);
  if (divisor == 0) return;  // no rate: the line keeps its last one
  LineFormat f;
  f.baud = kClockRate / divisor;
  f.data_bits = static_cast<std::uint8_t>(5 + (lcr_ & 0x03));
  f.stop_bits = (lcr_ & 0x04) ? 2 : 1;
  f.parity = (lcr_ & 0x08) ? ((lcr_ & 0x10) ? Parity::kEven : Parity::kOdd) : Parity::kNone;
  int bits = 1 + f.data_bits + (f.parity != Parity::kNone ? 1 : 0) + f.stop_bits;
  char_time_ = static_cast<Nanos>(bits) * divisor * kSecond / kClockRate;
  if (!format_applied_ || f != format_) {
    format_ = f;
    format_applied_ = true;
    line_.SetFormat(f);
  }
}

void Uart::Advance(Nanos now) {
  if (thr_full_ && now >= thr_done_at_ && !output_.full()) {
    output_.Push(thr_);
    thr_full_ = false;
    ThrBecameEmpty();
  }
  while (rx_count_ < rx_capacity_ && !input_.empty() && now >= next_rx_at_) {
    rx_[static_cast<std::size_t>((rx_head_ + rx_count_) % kFifoSize)] = input_.Pop();
    ++rx_count_;
    conditions_ |= kReceivedData;
    // One character time apart on average, never closer than half of one:
    // bytes looked at late do not arrive as a burst.
    next_rx_at_ = std::max(next_rx_at_ + char_time_, now + char_time_ / 2);
  }
  if (rx_count_ < rx_capacity_ && !input_.empty()) machine_.TimedAt(next_rx_at_);
}

void Uart::Timed(Nanos now) {
  if (!wire_) return;
  Advance(now);
  UpdateInterrupt();
}

void Uart::TakeFromLine(Nanos now) {
  if (line_.Closed() || line_.Released()) return;
  bool was_empty = input_.empty();
  // An empty buffer starts again at its beginning, so a stream that the
  // system keeps up with stays in the same few cache lines.
  if (was_empty) input_.Clear();
  while (!input_.full()) {
    std::span<std::uint8_t> space = input_.Writable();
    std::size_t n = line_.Read(space);
    input_.Commit(n);
    if (n < space.size()) break;
  }
  if (wire_ && was_empty && !input_.empty()) next_rx_at_ = std::max(next_rx_at_, now);
}

void Uart::RefreshModemStatus() {
  ModemStatus s = line_.GetModemStatus();
  std::uint8_t lines = static_cast<std::uint8_t>((s.cts ? 0x10 : 0) | (s.dsr ? 0x20 : 0) |
                                                 (s.ri ? 0x40 : 0) | (s.dcd ? 0x80 : 0));
  const auto old = static_cast<std::uint8_t>(msr_);
  std::uint8_t deltas = old & kMsrDeltas;
  std::uint8_t changed = old ^ lines;
  if (changed & 0x10) deltas |= 0x01;
  if (changed & 0x20) deltas |= 0x02;
  if ((old & 0x40) && !(lines & 0x40)) deltas |= 0x04;  // trailing edge of RI
  if (changed & 0x80) deltas |= 0x08;
  SetMsr((lines & 0xF0u) | deltas);
}

void Uart::Poll(Nanos now) {
  TakeFromLine(now);
  FlushToLine();
  RefreshModemStatus();
  if (wire_) Advance(now);
  UpdateInterrupt();
}

void Uart::FinishOutput() {
  Clock& clock = machine_.clock();
  const Nanos start = clock.Now();
  Nanos moved_at = start;
  Nanos empty_since = kNoDeadline;
  std::size_t last_left = 0;
  for (;;) {
    FlushToLine();
    if (line_.Closed() || line_.Released()) return;
    const std::size_t left = output_.size() + line_.Untaken();
    const Nanos now = clock.Now();
    if (left != last_left) {
      last_left = left;
      moved_at = now;
    }
    // Bytes just written may not be counted on the far side yet: the line
    // is taken to be empty once it has looked empty for a moment.
    if (left != 0) {
      empty_since = kNoDeadline;
    } else if (empty_since == kNoDeadline) {
      empty_since = now;
    } else if (now - empty_since >= kFinishSettle) {
      return;
    }
    if (now - start >= kFinishLimit || now - moved_at >= kFinishStall) return;
    constexpr int kLookMs = 2;
    pollfd room{line_.WaitFd(), POLLOUT, 0};
    ::poll(&room, room.fd >= 0 && !output_.empty() ? 1 : 0, kLookMs);
  }
}

void Uart::ReleaseLine() {
  if (line_.Released()) return;
  // The byte in the holding register is on its way out on the wire.
  if (wire_ && thr_full_ && !output_.full()) {
    output_.Push(thr_);
    thr_full_ = false;
    ThrBecameEmpty();
  }
  FlushToLine();
  line_.Release();
  if (!line_.Released()) return;
  output_.Clear();
  input_.Clear();
  rx_head_ = 0;
  rx_count_ = 0;
  conditions_ &= ~kReceivedData;
  if (thr_full_) {
    thr_full_ = false;
    ThrBecameEmpty();
  }
  UpdateInterrupt();
}

bool Uart::ReacquireLine() {
  const bool carried = line_.Reacquire();
  RefreshModemStatus();
  UpdateInterrupt();
  return carried;
}

void Uart::ReceivePollWire() {
  Advance(machine_.clock().Now());  // wire timing needs the exact time
  UpdateInterrupt();
}

void Uart::AddWaits(WaitSet& set) {
  // Bytes the receiver could take now, for a system that is receiving.
  if (!wire_ && receive_polled_ && rx_count_ == 0 && !input_.empty()) set.WakeAt(0);
  receive_polled_ = false;
  bool open = !line_.Closed() && !line_.Released();
  // What waits for a line with a descriptor is written before the sleep: a
  // wait that only the line's room would end costs a turn of its own.
  if (open && !output_.empty() && line_.WaitFd() >= 0) {
    FlushToLine();
    UpdateInterrupt();
  }
  if (open && !input_.full()) {
    set.Add(line_.ReadWaitFd(), POLLIN);
    set.Add(line_.InputFd(), POLLIN);
    set.WakeAt(line_.WakeAt());
  }
  if (open && !output_.empty()) {
    set.Add(line_.WaitFd(), POLLOUT);
    // A line without a descriptor (loopback) cannot announce room: flush
    // at once instead of sleeping on output that nothing will wake.
    if (line_.WaitFd() < 0) set.WakeAt(0);
  }
  if (wire_) {
    if (thr_full_) set.WakeAt(thr_done_at_);
    if (!input_.empty() && rx_count_ < rx_capacity_) set.WakeAt(next_rx_at_);
  }
}

}  // namespace kvt::host
