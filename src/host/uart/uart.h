// The emulated serial port of the PC: an 8250 or a 16550A at a port base,
// its interrupt output wired through MCR OUT2 to an 8259 input, and a host
// line behind it.
//
// The registers behave as the chips' do where the system can see it: the
// divisor latch, the line control format and break bit, DTR and RTS, the
// line and modem status, the interrupt enable and identification registers
// (received data, transmitter empty, modem status), and the FIFO probe, which
// a 16550A answers and an 8250 does not.
//
// How bytes cross between the registers and the host depends on the line:
//  - A line with a wire is paced like the wire. Received bytes enter the
//    receive buffer at most one per character time at the programmed rate
//    (never closer than half a character apart, so a late look at the clock
//    cannot turn into a burst), and the transmit holding register empties one
//    character time after a byte was written.
//  - A line without a wire hands a received byte to the receive buffer only
//    at a receive poll of the system, one per poll, so nothing is ever lost
//    whatever the flow control; the holding register is empty whenever the
//    host output buffer has room.
// The modem status comes from the line at each device poll, not at each read
// of the register. A line that has closed goes quiet: nothing arrives, and
// what is sent is dropped.
#pragma once

#include <array>
#include <cstdint>

#include "host/command_line.h"
#include "host/lines/line.h"
#include "host/machine/machine.h"
#include "host/uart/byte_queue.h"

namespace kvt::host {

class Uart final : public PortDevice, public Device {
 public:
  static constexpr std::uint32_t kClockRate = 115200;  // divisor 1
  static constexpr std::size_t kOutputBufferSize = std::size_t{1} << 20;
  // Bytes written without a wire that are worth one write to the host at
  // once, instead of waiting in the buffer for the next device poll.
  static constexpr unsigned kFlushRun = 4096;
  static constexpr std::size_t kInputBufferSize = std::size_t{1} << 16;
  static constexpr int kFifoSize = 16;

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

  // Claims ports base to base+7 and attaches to the machine as a device.
  Uart(Machine& machine, Line& line, UartModel model, std::uint16_t base, int irq);
  ~Uart() override;
  Uart(const Uart&) = delete;
  Uart& operator=(const Uart&) = delete;

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;

  void Poll(Nanos now) override;
  void AddWaits(WaitSet& set) override;
  void ReceivePoll(Nanos now) override;
  void Timed(Nanos now) override;

  Line& line() { return line_; }
  bool HasWire() const { return wire_; }
  // One character at the programmed rate and format.
  Nanos CharacterTime() const { return char_time_; }
  // Bytes taken from the line that have not entered the receive buffer.
  std::size_t input_pending() const { return input_.size(); }
  // Bytes written to THR that the line has not taken yet.
  std::size_t output_pending() const { return output_.size(); }

 private:
  bool Dlab() const { return (lcr_ & 0x80) != 0; }
  bool ThrEmpty() const { return !thr_full_; }
  // Everything but the registers of the interrupt handler's every run.
  [[gnu::noinline]] std::uint8_t InSlow(std::uint16_t reg);
  [[gnu::noinline]] void OutSlow(std::uint16_t reg, std::uint8_t value);
  std::uint8_t ReadIir();
  std::uint8_t LineStatus() const {
    std::uint8_t lsr = rx_count_ > 0 ? 0x01 : 0x00;
    if (ThrEmpty()) lsr |= 0x60;  // holding register and transmitter empty
    return lsr;
  }
  void WriteThr(std::uint8_t value) {
    thre_interrupt_ = false;
    if (wire_) {
      WriteThrWire(value);
      return;
    }
    if (!output_.full()) output_.Push(value);
    if (++unflushed_ >= kFlushRun) FlushToLine();
    thr_full_ = output_.full();
    if (!thr_full_) ThrBecameEmpty();
  }
  void WriteThrWire(std::uint8_t value);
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
  void WriteFcr(std::uint8_t value);
  void WriteLcr(std::uint8_t value);
  void WriteMcr(std::uint8_t value);
  void ApplyFormat();
  // Moves bytes between the registers and the host buffers as far as the
  // time allows (lines with a wire).
  void Advance(Nanos now);
  void TakeFromLine(Nanos now);
  void FlushToLine();
  void RefreshModemStatus();
  void ThrBecameEmpty() { thre_interrupt_ = true; }
  // Drives the interrupt output; pulse makes a fresh edge even when the
  // output was already high.
  void UpdateInterrupt(bool pulse = false) {
    // OUT2 gates the output; then each enabled condition: received data,
    // transmitter empty, modem status.
    bool level = (mcr_ & 0x08) && ier_ != 0 &&
                 (((ier_ & 0x01) && rx_count_ > 0) || ((ier_ & 0x02) && thre_interrupt_) ||
                  ((ier_ & 0x08) && (msr_ & 0x0F)));
    if (level == intr_ && !pulse) return;
    if (pulse && level && intr_) machine_.pic().SetLine(irq_, false);
    machine_.pic().SetLine(irq_, level);
    intr_ = level;
  }

  Machine& machine_;
  Line& line_;
  const UartModel model_;
  const std::uint16_t base_;
  const int irq_;
  const bool wire_;

  std::uint8_t ier_ = 0;
  std::uint8_t lcr_ = 0;
  std::uint8_t mcr_ = 0;
  std::uint8_t msr_ = 0;
  std::uint8_t scr_ = 0;
  std::uint8_t dll_ = 0x0C;  // 9600 baud until programmed
  std::uint8_t dlm_ = 0;
  std::uint8_t last_rbr_ = 0;
  bool fifo_enabled_ = false;
  bool thre_interrupt_ = false;  // the transmitter-empty interrupt is pending
  bool intr_ = false;            // level of the interrupt output

  // Receive buffer: the holding register, or the FIFO when it is on.
  std::array<std::uint8_t, kFifoSize> rx_{};
  int rx_head_ = 0;
  int rx_count_ = 0;

  // Transmit holding register (lines with a wire): the byte and when the
  // wire has taken it.
  bool thr_full_ = false;
  std::uint8_t thr_ = 0;
  Nanos thr_done_at_ = 0;
  unsigned unflushed_ = 0;  // bytes pushed since the last flush
  Nanos next_rx_at_ = 0;
  Nanos char_time_ = 0;

  LineFormat format_{};
  bool format_applied_ = false;
  bool dtr_ = false, rts_ = false, break_ = false;

  ByteQueue input_;   // taken from the line, not yet in the receive buffer
  ByteQueue output_;  // written to THR, not yet taken by the line
};

}  // namespace kvt::host
