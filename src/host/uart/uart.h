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
// what is sent is dropped. So does a line given up while a child program
// runs, until it is taken back.
#pragma once

#include <cstdint>

#include "host/command_line.h"
#include "host/lines/line.h"
#include "host/machine/machine.h"
#include "host/uart/uart_core.h"

namespace kvt::host {

class Uart final : public UartCore, public PortDevice, public Device {
 public:
  static constexpr std::uint32_t kClockRate = 115200;  // divisor 1
  static constexpr std::size_t kOutputBufferSize = std::size_t{1} << 20;
  // A peer that echoes (cat on the far side) reads what it is sent only
  // while it can write its answer. The driver may wait for the transmitter
  // with the receive interrupt off; the transmitter empties only once the
  // peer has read the output buffer, so the answer to all of it must fit
  // on this side, or both ends wait for each other for ever.
  static constexpr std::size_t kInputBufferSize = std::size_t{2} << 20;
  static_assert(kInputBufferSize > kOutputBufferSize);

  // Claims ports base to base+7 and attaches to the machine as a device.
  Uart(Machine& machine, Line& line, UartModel model, std::uint16_t base, int irq);
  ~Uart() override;
  Uart(const Uart&) = delete;
  Uart& operator=(const Uart&) = delete;

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;

  void Poll(Nanos now) override;
  void AddWaits(WaitSet& set) override;
  void Timed(Nanos now) override;

  // Gives the line up for a child program (Line::Release). Bytes written
  // before (the holding register's too) go to the line as far as it takes
  // them now. When the line did give itself up, the rest are dropped with
  // what was received and not yet read, so nothing from before the child
  // reaches either side after it. Until ReacquireLine what is written goes
  // nowhere, the holding register empties as usual, nothing arrives and the
  // line is not waited on. A line that keeps running (a pty, a command)
  // keeps its bytes too.
  void ReleaseLine();
  // Line::Reacquire: true when the line carries bytes again. The registers
  // stay as programmed; the modem status is read from the line at once, so
  // the driver programmed right after finds CTS as it is, not as the
  // released line reported it.
  bool ReacquireLine();

  Line& line() { return line_; }
  bool HasWire() const { return wire_; }
  // A line without a wire whose host buffer is full: the holding register
  // waits for the line to take bytes.
  bool OutputBackedUp() const { return !wire_ && thr_full_; }
  // One character at the programmed rate and format.
  Nanos CharacterTime() const { return char_time_; }
  // Bytes taken from the line that have not entered the receive buffer.
  std::size_t input_pending() const { return input_.size(); }
  // Bytes written to THR that the line has not taken yet.
  std::size_t output_pending() const { return output_.size(); }

  // At the end of the run, before the line closes: waits, in real time,
  // until the line and its far side have taken what was written, so the
  // last bytes reach the peer. Gives up when they stop moving for a
  // second (a peer that does not read), and after two seconds in all.
  void FinishOutput();
  static constexpr Nanos kFinishLimit = 2 * kSecond;
  static constexpr Nanos kFinishStall = kSecond;
  static constexpr Nanos kFinishSettle = 20 * kMilli;

 private:
  void ReceivePollWire() override;
  // Everything but the registers of the interrupt handler's every run.
  [[gnu::noinline]] std::uint8_t InSlow(std::uint16_t reg);
  [[gnu::noinline]] void OutSlow(std::uint16_t reg, std::uint8_t value);
  std::uint8_t ReadIir();
  void WriteThrWire(std::uint8_t value);
  void WriteFcr(std::uint8_t value);
  void WriteLcr(std::uint8_t value);
  void WriteMcr(std::uint8_t value);
  void ApplyFormat();
  // Moves bytes between the registers and the host buffers as far as the
  // time allows (lines with a wire).
  void Advance(Nanos now);
  void TakeFromLine(Nanos now);
  void RefreshModemStatus();

  Machine& machine_;
  const UartModel model_;
  const std::uint16_t base_;
  const bool fast_registered_;  // the machine serves the common accesses itself

  std::uint8_t scr_ = 0;
  std::uint8_t dll_ = 0x0C;  // 9600 baud until programmed
  std::uint8_t dlm_ = 0;
  bool fifo_enabled_ = false;

  // Transmit holding register (lines with a wire): the byte and when the
  // wire has taken it.
  std::uint8_t thr_ = 0;
  Nanos thr_done_at_ = 0;
  Nanos next_rx_at_ = 0;
  Nanos char_time_ = 0;

  LineFormat format_{};
  bool format_applied_ = false;
  bool dtr_ = false, rts_ = false, break_ = false;
};

}  // namespace kvt::host
