// The emulated PC the system runs on: the I/O port space with its 8259, the
// interrupt vector table, the BIOS data area words, the interrupts-disabled
// counter, and the safe points at which interrupts are delivered and host
// devices are looked at. There are no threads: an interrupt that is pending,
// unmasked and served by a vector runs to completion at the next safe point
// (every port access, every poll of keyboard, clock or line, every wait).
//
// The idle wait: a poll that found nothing, with no progress marked since the
// previous one, sleeps until a device's descriptor is ready, a device's
// deadline comes, or (when the DOS time was read since the last sleep) the
// next PC clock tick, the first moment the time of day can change.
//
// It never sleeps on work that is already there. A device that holds
// something the system can take at once gives the wait a deadline of now:
// a serial port whose receiver is empty while bytes wait on the host side
// and the system has looked for received data since the last sleep (the
// driver may have consumed what it was handed without storing any, a flow
// control byte, or the bytes came in at a device poll after the look), a
// line whose read-ahead buffer holds bytes its descriptor no longer
// announces; an interrupt that could be delivered does the same. A system
// that stops looking for data (a dialog) sleeps: the bytes wait for it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "host/clock/clock.h"
#include "host/clock/dos_time.h"
#include "host/ports/pic8259.h"
#include "host/ports/port_space.h"
#include "host/uart/register_port.h"
#include "host/uart/uart_core.h"

namespace kvt::host {

// A host-side device that the machine looks at: a line, the keyboard, the
// renderer's redraw deadline, the run-time limit.
class Device {
 public:
  virtual ~Device() = default;
  // Takes what the host has for the device, without blocking. Called at
  // safe points no more often than every kDevicePollInterval while the
  // system is busy, and after every idle wait.
  virtual void Poll(Nanos now) = 0;
  // Adds the descriptors that should end the idle wait, and its deadline.
  virtual void AddWaits(WaitSet& set) = 0;
  // A time the device asked for with Machine::TimedAt has come. Called at
  // safe points, without the system calls of a poll.
  virtual void Timed(Nanos /*now*/) {}
};

// One entry of the interrupt vector table: what DOS functions 25h and 35h
// set and return.
struct InterruptVector {
  void (*handler)(void* context) = nullptr;
  void* context = nullptr;
  // For the handler of a serial port's IRQ, optionally: what a row of its
  // runs does on a received-data interrupt of the port in its plain
  // receive state (UartCore::PlainReceive), each run taking the next of
  // the run's bytes. It makes the handler's own effects of as many runs as
  // it returns (0 when a run would do more than that: send, change flow
  // control, stop), and the machine makes their accesses to the port and
  // the 8259: every run acknowledges the request, writes interrupt enable
  // 0, reads line status, the byte and modem status, writes interrupt
  // enable 1 and a non-specific end of interrupt.
  std::size_t (*received_run)(void* context, const ReceivedRun& run) = nullptr;
  bool operator==(const InterruptVector&) const = default;
};

class Machine {
 public:
  static constexpr int kMaxDevices = 8;
  static constexpr int kMaxUarts = 2;
  static constexpr Nanos kDevicePollInterval = 500 * kMicro;
  // Safe points between two reads of the clock while busy.
  static constexpr unsigned kSafePointsPerClockRead = 64;
  // Interrupts delivered back to back at one safe point, at most.
  static constexpr int kMaxDeliveries = 4096;

  explicit Machine(Clock& clock);

  Clock& clock() { return clock_; }
  PortSpace& ports() { return ports_; }
  Pic8259& pic() { return pic_; }

  // Port input and output; each is a safe point after the access. The
  // registers the serial driver touches on every interrupt, and the 8259's,
  // are served here directly; the rest through the port space.
  [[gnu::always_inline]] std::uint8_t In(std::uint16_t port) {
    std::optional<std::uint8_t> value;
    if (const unsigned reg = port - first_uart_base_; reg < 8) value = first_uart_->CommonIn(reg);
    const std::uint8_t result = value ? *value : ports_.In(port);
    SafePoint();
    return result;
  }
  [[gnu::always_inline]] void Out(std::uint16_t port, std::uint8_t value) {
    // The end of interrupt, written by every handler to a fixed port.
    if (__builtin_constant_p(port) && port == Pic8259::kCommandPort) {
      pic_.Out(port, value);
      SafePoint();
      return;
    }
    const unsigned reg = port - first_uart_base_;
    if (reg >= 8 || !first_uart_->CommonOut(reg, value)) {
      if (port == Pic8259::kCommandPort || port == Pic8259::kMaskPort) {
        pic_.Out(port, value);
      } else {
        ports_.Out(port, value);
      }
    }
    SafePoint();
  }

  // The same for a port the system holds as a register of a serial port:
  // when it is that register of the port the machine serves itself, the
  // access goes to the register without decoding the address.
  template <UartCore::Register R>
  [[gnu::always_inline]] std::uint8_t In(UartRegisterPort<R> port) {
    std::optional<std::uint8_t> value;
    if (port.address + 0u == first_uart_base_ + R) value = first_uart_->CommonIn(R);
    const std::uint8_t result = value ? *value : DecodedIn(port.address);
    SafePoint();
    return result;
  }
  template <UartCore::Register R>
  [[gnu::always_inline]] void Out(UartRegisterPort<R> port, std::uint8_t value) {
    if (port.address + 0u != first_uart_base_ + R || !first_uart_->CommonOut(R, value)) {
      DecodedOut(port.address, value);
    }
    SafePoint();
  }

  // Rounds of a byte sent through the first serial port, each as a write
  // of interrupt enable 02h whose safe point delivers the port's
  // transmitter interrupt at once to a run of its handler that writes the
  // byte to the holding register and 01h to interrupt enable (the caller
  // names the port's vector and the handler it answers for). Takes the
  // bytes' first rounds while each changes nothing else
  // (UartCore::PlainSendReady, that handler on the vector, nothing else
  // requested or in service, no clock look due at the safe point) and
  // returns how many.
  std::size_t PlainSend(int vector, void (*handler)(void*), std::span<const std::uint8_t> bytes);

  // CLI and STI: a counter, so nested sections hold delivery until the
  // outermost one ends. Leaving the last section is a safe point.
  void DisableInterrupts() { ++disabled_; }
  void EnableInterrupts();
  bool InterruptsEnabled() const { return disabled_ == 0; }

  InterruptVector GetVector(std::uint8_t number) const { return vectors_[number]; }
  void SetVector(std::uint8_t number, InterruptVector vector) { vectors_[number] = vector; }

  // Word of the BIOS data area (segment 40h) at the offset; COM1 at 0 is
  // 3F8h and COM2 at 2 is 2F8h.
  std::uint16_t BiosWord(std::uint16_t offset) const;
  void SetBiosWord(std::uint16_t offset, std::uint16_t value);

  // Devices are looked at in the order they were attached. Returns false
  // when the table is full.
  bool Attach(Device& device);
  void Detach(Device& device);
  // A serial port whose registers are mapped at base and that takes the
  // receive polls. Returns false when the table is full.
  bool AttachUart(UartCore& uart, std::uint16_t base);
  void DetachUart(UartCore& uart);
  // The port's fast() changed (the divisor latch opened or closed).
  void UartModeChanged(UartCore& uart);

  // Delivers pending interrupts and, now and then, polls the devices. The
  // common case (nothing pending, no clock read due) stays inline: every
  // port access passes here.
  void SafePoint() {
    // Inside a handler nothing is delivered and nothing needs polling.
    if (delivering_) return;
    if (++safe_points_ % kSafePointsPerClockRead == 0) LookAtClock();
    if (pic_.requests() != 0 && disabled_ == 0) Deliver();
  }
  // A poll of received data: tells the serial ports, then a safe point.
  [[gnu::always_inline]] void ReceivePoll() {
    if (uart_count_ != 0) {
      uarts_[0]->ReceivePoll();
      for (int i = 1; i < uart_count_; ++i) uarts_[i]->ReceivePoll();
    }
    SafePoint();
  }
  // A device has an event of its own at the given time (a UART's transmitter
  // emptying, the next byte off a wire): the devices' Timed runs at the first
  // safe point that sees the clock past it, sooner than the next poll.
  void TimedAt(Nanos when) {
    if (when < timed_at_) timed_at_ = when;
  }
  // Something happened (a command ran, a byte was taken): the next Idle
  // does not sleep.
  void MarkProgress() { progress_ = true; }
  // A poll found nothing: sleeps unless progress was marked since the last
  // call (see above).
  void Idle();
  // Waits until the monotonic deadline, serving devices and interrupts
  // (BIOS int 15h function 86h).
  void WaitUntil(Nanos deadline);

  // DOS time of day and date (int 21h 2Ch and 2Ah); a time read lets the
  // next idle wait end at the next clock tick, a read of which only the
  // seconds matter at the next change of the seconds.
  DosTime TimeOfDay();
  DosTime TimeOfDaySeconds();
  DosDate Date();

  // Counters for tests and benchmarks.
  std::uint64_t idle_sleeps() const { return idle_sleeps_; }
  std::uint64_t interrupts_delivered() const { return delivered_; }

 private:
  static constexpr unsigned kNoUartBase = 0x20000;
  void Deliver();
  // In and Out without the safe point, out of line.
  [[gnu::noinline]] std::uint8_t DecodedIn(std::uint16_t port);
  [[gnu::noinline]] void DecodedOut(std::uint16_t port, std::uint8_t value);
  void PollDevices(Nanos now);
  void RunTimed(Nanos now);
  // Polls the devices and tells them their times when those have come.
  void LookAtClock();
  void SleepFor(Nanos extra_deadline);
  // An interrupt is requested that Deliver would hand to a handler now.
  bool DeliveryPending() const;

  Clock& clock_;
  DosClock dos_clock_;
  PortSpace ports_;
  Pic8259 pic_;
  std::array<InterruptVector, 256> vectors_{};
  std::array<std::uint16_t, 128> bios_data_{};
  std::array<Device*, kMaxDevices> devices_{};
  int device_count_ = 0;
  std::array<UartCore*, kMaxUarts> uarts_{};
  int uart_count_ = 0;
  // The first serial port and its base. The base the accesses compare with
  // is a value no port lies within eight of while that port needs its full
  // model.
  UartCore* first_uart_ = nullptr;
  int first_uart_vector_ = -1;  // the vector of its IRQ
  unsigned first_uart_port_ = kNoUartBase;
  unsigned first_uart_base_ = kNoUartBase;
  int disabled_ = 0;
  bool delivering_ = false;
  bool progress_ = false;
  // What the last time reads looked at: the next idle wait ends when that
  // can have changed.
  enum class TimeWatch : std::uint8_t { kNone, kSeconds, kTicks };
  TimeWatch time_watch_ = TimeWatch::kNone;
  unsigned safe_points_ = 0;
  Nanos last_device_poll_ = 0;
  Nanos timed_at_ = kNoDeadline;
  Nanos last_clock_read_ = 0;
  std::uint64_t idle_sleeps_ = 0;
  std::uint64_t delivered_ = 0;
};

}  // namespace kvt::host
