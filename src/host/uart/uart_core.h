// The register file of the emulated serial port and the accesses its driver
// makes on every interrupt and every receive poll: line and modem status,
// the receive buffer, interrupt enable and the transmit holding register of
// a line without a wire. The machine serves these without a call through
// the port space, so a byte costs a few loads and stores; everything else
// (the divisor latch, the format, the modem control, the FIFO control, the
// wire's timing) is the full model's, in Uart.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "host/lines/line.h"
#include "host/ports/pic8259.h"
#include "host/uart/byte_queue.h"

namespace kvt::host {

// What every run of the driver's handler finds at a port in its plain
// receive state (UartCore::PlainReceive): the received bytes that stand in
// one piece from the oldest, and the line and modem status it reads.
struct ReceivedRun {
  const std::uint8_t* bytes = nullptr;
  std::size_t count = 0;
  std::uint8_t line_status = 0;
  std::uint8_t modem_status = 0;
};

class UartCore {
 public:
  static constexpr int kFifoSize = 16;
  // Bytes written without a wire that are worth one write to the host at
  // once, instead of waiting in the buffer for the next device poll.
  static constexpr unsigned kFlushRun = 4096;

  // Register offsets from the base.
  enum Register : std::uint16_t {
    kData = 0,             // RBR, THR; DLL with DLAB
    kInterruptEnable = 1,  // IER; DLM with DLAB
    kFifoControl = 2,      // IIR when read, FCR when written
    kLineControl = 3,
    kModemControl = 4,
    kLineStatus = 5,
    kModemStatus = 6,
    kScratch = 7,
  };

  // A read of the register at the offset, or nothing when it needs the full
  // model; a write, false when it does.
  [[gnu::always_inline]] std::optional<std::uint8_t> FastIn(unsigned reg) {
    if (!fast_) return std::nullopt;
    return CommonIn(reg);
  }
  [[gnu::always_inline]] bool FastOut(unsigned reg, std::uint8_t value) {
    return fast_ && CommonOut(reg, value);
  }
  // The same for a port known to take the common accesses (fast()).
  [[gnu::always_inline]] std::optional<std::uint8_t> CommonIn(unsigned reg) {
    switch (reg) {
      case kLineStatus:
        return LineStatus();
      case kModemStatus:
        if ((conditions_ & kModemChange) != 0) return std::nullopt;
        return static_cast<std::uint8_t>(msr_);
      case kData:
        if (rx_count_ == 0) return std::nullopt;
        TakeReceived();
        UpdateInterrupt();
        return static_cast<std::uint8_t>(last_rbr_);
      default:
        return std::nullopt;
    }
  }
  [[gnu::always_inline]] bool CommonOut(unsigned reg, std::uint8_t value) {
    if (reg == kInterruptEnable) {
      WriteIer(value);
      return true;
    }
    if (reg == kData) {
      WriteThr(value);
      UpdateInterrupt();
      return true;
    }
    return false;
  }
  // No wire and the divisor latch closed: the common accesses are served
  // by the register file alone.
  bool fast() const { return fast_; }
  int irq() const { return irq_; }

  // A received-data interrupt of a port that serves the common accesses,
  // with only that interrupt enabled and no modem status change to report:
  // a run of the driver's handler then reads the line status, one byte and
  // the modem status, writes interrupt enable 0 and 1 again, and the port
  // changes only by the byte taken. The machine may make several such runs
  // at once (see InterruptVector::received_run).
  [[gnu::always_inline]] bool PlainReceive() const {
    return fast_ && gate_ == kReceivedData && (conditions_ & kModemChange) == 0 && rx_count_ > 0;
  }
  ReceivedRun PlainRun() const {
    return ReceivedRun{rx_.data() + rx_head_,
                       static_cast<std::size_t>(std::min(rx_count_, kFifoSize - rx_head_)),
                       LineStatus(), static_cast<std::uint8_t>(msr_)};
  }
  // A port whose next write of interrupt enable 02h raises the transmitter
  // interrupt afresh, with nothing else to report: it serves the common
  // accesses, no received byte waits, no modem status change, the output
  // is low with interrupt enable 01h and OUT2 on, CTS is on and the holding
  // register empty. When that interrupt is served at once by a run of the
  // driver's handler that writes one byte to the holding register and 01h
  // to interrupt enable, the port ends as it began but for the byte sent.
  [[gnu::always_inline]] bool PlainSendReady() const {
    return fast_ && rx_count_ == 0 && (conditions_ & kModemChange) == 0 && !intr_ && ier_ == 0x01 &&
           (mcr_ & 0x08u) != 0 && (msr_ & 0x10u) != 0 && !thr_full_;
  }
  // How many such rounds the port takes before one of them would fill the
  // host buffer or hand it to the line.
  std::size_t PlainSendRoom() const {
    const std::size_t room = output_.room();
    const std::size_t unflushed = kFlushRun - 1 - unflushed_;
    return std::min(room == 0 ? 0 : room - 1, unflushed);
  }
  // The bytes of that many rounds, each written as the holding register
  // takes it.
  void TakePlainSend(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) output_.Push(b);
    unflushed_ += static_cast<unsigned>(bytes.size());
    conditions_ |= kTransmitterEmpty;
  }
  // The port after that many runs, each of which took the oldest byte: the
  // interrupt output fell at each write of 0 and rose again at the write of
  // 1 while bytes remained, a fresh edge for the 8259.
  void EndPlainRuns(std::size_t runs) {
    const int n = static_cast<int>(runs);
    last_rbr_ = rx_[static_cast<std::size_t>((rx_head_ + n - 1) & (kFifoSize - 1))];
    rx_head_ = (rx_head_ + n) & (kFifoSize - 1);
    rx_count_ -= n;
    if (rx_count_ == 0) conditions_ &= ~kReceivedData;
    pic_.SetLines(irq_bit_, false);
    intr_ = false;
    UpdateInterrupt();
  }

  // The system looks for received data: a line without a wire fills the
  // receive buffer from what waits on the host side when the buffer is
  // empty, as far as it holds (the FIFO when it is on, else one byte).
  [[gnu::always_inline]] void ReceivePoll() {
    if (wire_) {
      ReceivePollWire();
      return;
    }
    receive_polled_ = true;
    if (rx_count_ != 0 || input_.empty()) return;
    // An empty receiver starts at its beginning, so the bytes go in with
    // one copy from the host buffer (two where that wraps).
    rx_head_ = 0;
    const auto capacity = static_cast<std::size_t>(rx_capacity_);
    std::size_t n = 0;
    do {
      const std::span<const std::uint8_t> run = input_.Readable();
      const std::size_t take = std::min(run.size(), capacity - n);
      if (take == kFifoSize) {
        std::memcpy(rx_.data(), run.data(), kFifoSize);  // the usual case, a copy of fixed size
      } else {
        std::memcpy(rx_.data() + n, run.data(), take);
      }
      input_.Consume(take);
      n += take;
    } while (n < capacity && !input_.empty());
    rx_count_ = static_cast<int>(n);
    conditions_ |= kReceivedData;
    UpdateInterrupt();
  }

 protected:
  static constexpr std::uint8_t kMsrDeltas = 0x0F;
  // The interrupt conditions, at the bits of IER that enable them.
  static constexpr unsigned kReceivedData = 0x01;
  static constexpr unsigned kTransmitterEmpty = 0x02;
  static constexpr unsigned kModemChange = 0x08;

  UartCore(Pic8259& pic, Line& line, int irq, std::size_t input_size, std::size_t output_size)
      : pic_(pic),
        line_(line),
        irq_(irq),
        irq_bit_(irq >= 0 && irq <= 7 ? static_cast<std::uint8_t>(1u << irq) : 0),
        wire_(line.HasWire()),
        fast_(!wire_),
        input_(input_size),
        output_(output_size) {}
  ~UartCore() = default;
  UartCore(const UartCore&) = delete;
  UartCore& operator=(const UartCore&) = delete;

  // The receive poll of a line with a wire, which needs the time.
  virtual void ReceivePollWire() = 0;

  bool Dlab() const { return (lcr_ & 0x80) != 0; }
  void SetLcr(unsigned value) {
    lcr_ = value;
    fast_ = !wire_ && !Dlab();
  }
  bool ThrEmpty() const { return !thr_full_; }
  [[gnu::always_inline]] std::uint8_t LineStatus() const {
    std::uint8_t lsr = rx_count_ > 0 ? 0x01 : 0x00;
    if (ThrEmpty()) lsr |= 0x20;  // holding register empty
    // The transmitter is empty once the line has taken every byte written,
    // so a system that waits for it knows its last byte has gone out.
    if (ThrEmpty() && output_.empty()) lsr |= 0x40;
    return lsr;
  }
  // Moves the oldest received byte into last_rbr_; there must be one.
  [[gnu::always_inline]] void TakeReceived() {
    last_rbr_ = rx_[static_cast<std::size_t>(rx_head_)];
    rx_head_ = (rx_head_ + 1) & (kFifoSize - 1);
    if (--rx_count_ == 0) conditions_ &= ~kReceivedData;
  }
  // MSR, with the modem status condition that its change bits raise.
  void SetMsr(unsigned value) {
    msr_ = value;
    conditions_ =
        (value & kMsrDeltas) != 0 ? conditions_ | kModemChange : conditions_ & ~kModemChange;
  }
  void SetTransmitterEmpty(bool pending) {
    conditions_ = pending ? conditions_ | kTransmitterEmpty : conditions_ & ~kTransmitterEmpty;
  }
  // The holding register of a line without a wire: the byte goes to the
  // host buffer at once, and the register is empty again while that has
  // room.
  [[gnu::always_inline]] void WriteThr(std::uint8_t value) {
    const std::size_t room = output_.room();
    if (room != 0) output_.Push(value);
    if (++unflushed_ >= kFlushRun) {
      FlushToLine();
      thr_full_ = output_.full();
    } else {
      thr_full_ = room <= 1;  // full once this byte took the last place
    }
    SetTransmitterEmpty(!thr_full_);
  }
  [[gnu::always_inline]] void WriteIer(std::uint8_t value) {
    ier_ = value & 0x0Fu;
    UpdateGate();
    // Enabling the transmitter interrupt while the register is empty raises
    // it anew, and the 8259 sees a fresh edge.
    bool pulse = false;
    if ((ier_ & 0x02) && ThrEmpty()) {
      conditions_ |= kTransmitterEmpty;
      pulse = true;
    }
    UpdateInterrupt(pulse);
  }
  // Writes what the host buffer holds to the line, as far as it takes it.
  void FlushToLine();
  void ThrBecameEmpty() { conditions_ |= kTransmitterEmpty; }
  // The enabled conditions that reach the 8259: IER's, while OUT2 is on.
  // Kept up to date by every write of IER and MCR.
  void UpdateGate() { gate_ = (mcr_ & 0x08u) != 0 ? ier_ : 0u; }
  // Drives the interrupt output; pulse makes a fresh edge even when the
  // output was already high.
  [[gnu::always_inline]] void UpdateInterrupt(bool pulse = false) {
    // Each enabled condition: received data, transmitter empty, modem status.
    // All are off inside the driver's handler, which writes IER 0 first.
    const bool level = (gate_ & conditions_) != 0;
    if (level == intr_ && !pulse) return;
    if (pulse && level && intr_) pic_.SetLines(irq_bit_, false);
    pic_.SetLines(irq_bit_, level);
    intr_ = level;
  }

  Pic8259& pic_;
  Line& line_;
  const int irq_;
  const std::uint8_t irq_bit_;  // the IRQ's bit at the 8259
  const bool wire_;
  bool fast_;  // no wire and the divisor latch closed: the common accesses

  // Registers of eight bits, kept in words: a store to a byte may alias
  // anything, and these are written on every interrupt.
  unsigned ier_ = 0;
  unsigned lcr_ = 0;
  unsigned mcr_ = 0;
  unsigned msr_ = 0;
  unsigned gate_ = 0;  // see UpdateGate
  unsigned last_rbr_ = 0;
  // The interrupt conditions present (kReceivedData and the others), kept
  // with the state they follow: received bytes waiting, the
  // transmitter-empty interrupt pending, a change bit of MSR set.
  unsigned conditions_ = 0;
  bool intr_ = false;  // level of the interrupt output

  // Receive buffer: the holding register, or the FIFO when it is on.
  std::array<std::uint8_t, kFifoSize> rx_{};
  int rx_head_ = 0;
  int rx_count_ = 0;
  int rx_capacity_ = 1;  // kFifoSize while the FIFO is on

  bool thr_full_ = false;
  unsigned unflushed_ = 0;  // bytes pushed since the last flush
  // The system looked for received data since the last idle wait: it is
  // receiving, and bytes waiting on the host side are work for it now.
  bool receive_polled_ = false;

  ByteQueue input_;   // taken from the line, not yet in the receive buffer
  ByteQueue output_;  // written to THR, not yet taken by the line
};

}  // namespace kvt::host
