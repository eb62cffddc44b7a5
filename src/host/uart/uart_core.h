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
  // model.
  int FastIn(unsigned reg) {
    if (wire_ || Dlab()) return -1;
    if (reg == kLineStatus) return LineStatus();
    if (reg == kModemStatus && !(msr_ & kMsrDeltas)) return msr_;
    if (reg == kData && rx_count_ > 0) {
      TakeReceived();
      UpdateInterrupt();
      return last_rbr_;
    }
    return -1;
  }
  // A write of the register at the offset; false when it needs the full
  // model.
  bool FastOut(unsigned reg, std::uint8_t value) {
    if (wire_ || Dlab()) return false;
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
  // The system looks for received data: a line without a wire hands its
  // next byte to the receive buffer when that is empty.
  void ReceivePoll() {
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
        wire_(line.HasWire()),
        input_(input_size),
        output_(output_size) {}
  ~UartCore() = default;
  UartCore(const UartCore&) = delete;
  UartCore& operator=(const UartCore&) = delete;

  // The receive poll of a line with a wire, which needs the time.
  virtual void ReceivePollWire() = 0;

  bool Dlab() const { return (lcr_ & 0x80) != 0; }
  bool ThrEmpty() const { return !thr_full_; }
  std::uint8_t LineStatus() const {
    std::uint8_t lsr = rx_count_ > 0 ? 0x01 : 0x00;
    if (ThrEmpty()) lsr |= 0x60;  // holding register and transmitter empty
    return lsr;
  }
  // Moves the oldest received byte into last_rbr_; there must be one.
  void TakeReceived() {
    last_rbr_ = rx_[static_cast<std::size_t>(rx_head_)];
    rx_head_ = (rx_head_ + 1) % kFifoSize;
    --rx_count_;
  }
  // The holding register of a line without a wire: the byte goes to the
  // host buffer at once, and the register is empty again while that has
  // room.
  void WriteThr(std::uint8_t value) {
    if (!output_.full()) output_.Push(value);
    if (++unflushed_ >= kFlushRun) FlushToLine();
    thr_full_ = output_.full();
    thre_interrupt_ = !thr_full_;
  }
  void WriteIer(std::uint8_t value) {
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
  void UpdateInterrupt(bool pulse = false) {
    // OUT2 gates the output; then each enabled condition: received data,
    // transmitter empty, modem status.
    bool level = (mcr_ & 0x08) && ier_ != 0 &&
                 (((ier_ & 0x01) && rx_count_ > 0) || ((ier_ & 0x02) && thre_interrupt_) ||
                  ((ier_ & 0x08) && (msr_ & kMsrDeltas)));
    if (level == intr_ && !pulse) return;
    if (pulse && level && intr_) pic_.SetLine(irq_, false);
    pic_.SetLine(irq_, level);
    intr_ = level;
  }

  Pic8259& pic_;
  Line& line_;
  const int irq_;
  const bool wire_;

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
