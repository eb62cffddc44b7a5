// The register file of the emulated serial port and the accesses its driver
// makes on every interrupt and every receive poll: line and modem status,
// the receive buffer, interrupt enable and the transmit holding register of
// a line without a wire. The machine serves these without a call through
// the port space, so a byte costs a few loads and stores; everything else
// (the divisor latch, the format, the modem control, the FIFO control, the
// wire's timing) is the full model's, in Uart.
#pragma once

#include <array>
#include <cstdint>

#include "host/lines/line.h"
#include "host/ports/pic8259.h"
#include "host/uart/byte_queue.h"

namespace kvt::host {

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

  // A read of the register at the offset, or -1 when it needs the full
  // model; a write, false when it does.
  [[gnu::always_inline]] int FastIn(unsigned reg) { return fast_ ? CommonIn(reg) : -1; }
  [[gnu::always_inline]] bool FastOut(unsigned reg, std::uint8_t value) {
    return fast_ && CommonOut(reg, value);
  }
  // The same for a port known to take the common accesses (fast()).
  [[gnu::always_inline]] int CommonIn(unsigned reg) {
    switch (reg) {
      case kLineStatus:
        return LineStatus();
      case kModemStatus:
        return (msr_ & kMsrDeltas) ? -1 : msr_;
      case kData:
        if (rx_count_ == 0) return -1;
        TakeReceived();
        UpdateInterrupt();
        return last_rbr_;
      default:
        return -1;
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

  // The system looks for received data: a line without a wire hands its
  // next byte to the receive buffer when that is empty.
  [[gnu::always_inline]] void ReceivePoll() {
    if (wire_) {
      ReceivePollWire();
      return;
    }
    if (rx_count_ != 0 || input_.empty()) return;
    rx_[static_cast<std::size_t>(rx_head_)] = input_.Pop();
    rx_count_ = 1;
    UpdateInterrupt();
  }

 protected:
  static constexpr std::uint8_t kMsrDeltas = 0x0F;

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
  void SetLcr(std::uint8_t value) {
    lcr_ = value;
    fast_ = !wire_ && !Dlab();
  }
  bool ThrEmpty() const { return !thr_full_; }
  [[gnu::always_inline]] std::uint8_t LineStatus() const {
    std::uint8_t lsr = rx_count_ > 0 ? 0x01 : 0x00;
    if (ThrEmpty()) lsr |= 0x60;  // holding register and transmitter empty
    return lsr;
  }
  // Moves the oldest received byte into last_rbr_; there must be one.
  [[gnu::always_inline]] void TakeReceived() {
    last_rbr_ = rx_[static_cast<std::size_t>(rx_head_)];
    rx_head_ = (rx_head_ + 1) & (kFifoSize - 1);
    --rx_count_;
  }
  // The holding register of a line without a wire: the byte goes to the
  // host buffer at once, and the register is empty again while that has
  // room.
  [[gnu::always_inline]] void WriteThr(std::uint8_t value) {
    if (!output_.full()) output_.Push(value);
    if (++unflushed_ >= kFlushRun) FlushToLine();
    thr_full_ = output_.full();
    thre_interrupt_ = !thr_full_;
  }
  [[gnu::always_inline]] void WriteIer(std::uint8_t value) {
    ier_ = value & 0x0F;
    // Enabling the transmitter interrupt while the register is empty raises
    // it anew, and the 8259 sees a fresh edge.
    bool pulse = false;
    if ((ier_ & 0x02) && ThrEmpty()) {
      thre_interrupt_ = true;
      pulse = true;
    }
    UpdateInterrupt(pulse);
  }
  // Writes what the host buffer holds to the line, as far as it takes it.
  void FlushToLine();
  void ThrBecameEmpty() { thre_interrupt_ = true; }
  // Drives the interrupt output; pulse makes a fresh edge even when the
  // output was already high.
  [[gnu::always_inline]] void UpdateInterrupt(bool pulse = false) {
    // OUT2 gates the output; then each enabled condition: received data,
    // transmitter empty, modem status.
    bool level = false;
    if (ier_ != 0 && (mcr_ & 0x08)) {  // all off inside the driver's handler
      const unsigned conditions = (rx_count_ > 0 ? 0x01u : 0u) | (thre_interrupt_ ? 0x02u : 0u) |
                                  ((msr_ & kMsrDeltas) ? 0x08u : 0u);
      level = (ier_ & conditions) != 0;
    }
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

  std::uint8_t ier_ = 0;
  std::uint8_t lcr_ = 0;
  std::uint8_t mcr_ = 0;
  std::uint8_t msr_ = 0;
  std::uint8_t last_rbr_ = 0;
  bool thre_interrupt_ = false;  // the transmitter-empty interrupt is pending
  bool intr_ = false;            // level of the interrupt output

  // Receive buffer: the holding register, or the FIFO when it is on.
  std::array<std::uint8_t, kFifoSize> rx_{};
  int rx_head_ = 0;
  int rx_count_ = 0;

  bool thr_full_ = false;
  unsigned unflushed_ = 0;  // bytes pushed since the last flush

  ByteQueue input_;   // taken from the line, not yet in the receive buffer
  ByteQueue output_;  // written to THR, not yet taken by the line
};

}  // namespace kvt::host
