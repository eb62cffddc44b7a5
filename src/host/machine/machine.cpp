/*
 * Drives the emulated PC from safe points on a single flow of control. Requests gather in the 8259
 * and Deliver hands them to the vector table's handlers, while every 64th counted safe point reads
 * the clock and from there runs the devices' timed and polled work. SleepFor does the same work
 * after a host wait. The delivering and disabled states, shared by these paths, keep a handler
 * from being entered inside another or inside a disabled section.
 */
#include "host/machine/machine.h"

#include <algorithm>

namespace kvt::host {
namespace {

constexpr std::uint8_t kNonSpecificEoi = 0x20;

}  // namespace

Machine::Machine(Clock& clock) : clock_(clock), dos_clock_(clock) {
  ports_.Map(Pic8259::kCommandPort, Pic8259::kMaskPort, pic_);
  bios_data_[0] = 0x3F8;  // COM1
  bios_data_[1] = 0x2F8;  // COM2
  last_device_poll_ = clock_.Now();
}

void Machine::EnableInterrupts() {
  // An enable without a matching disable leaves the counter at zero and is still a safe point.
  if (disabled_ > 0) --disabled_;
  if (disabled_ == 0) SafePoint();
}

std::uint16_t Machine::BiosWord(std::uint16_t offset) const {
  // Offsets count bytes, so 2 and 3 both reach word 1. Past the 128 words a read gives 0 and a
  // write is dropped.
  std::size_t i = offset / 2u;
  return i < bios_data_.size() ? bios_data_[i] : 0;
}

void Machine::SetBiosWord(std::uint16_t offset, std::uint16_t value) {
  std::size_t i = offset / 2u;
  if (i < bios_data_.size()) bios_data_[i] = value;
}

std::uint8_t Machine::DecodedIn(std::uint16_t port) {
  // The subtraction is unsigned, so one comparison checks both ends: with base 3F8h, port 3FAh
  // gives 2 and 3F7h wraps to a huge number. With kNoUartBase every 16-bit port wraps, which keeps
  // a null first_uart_ from being used.
  if (const unsigned reg = port - first_uart_base_; reg < 8) {
    if (const std::optional<std::uint8_t> value = first_uart_->CommonIn(reg)) return *value;
  }
  return ports_.In(port);
}

void Machine::DecodedOut(std::uint16_t port, std::uint8_t value) {
  if (const unsigned reg = port - first_uart_base_; reg < 8 && first_uart_->CommonOut(reg, value)) {
    return;
  }
  if (port == Pic8259::kCommandPort || port == Pic8259::kMaskPort) {
    pic_.Out(port, value);
  } else {
    ports_.Out(port, value);
  }
}

bool Machine::Attach(Device& device) {
  for (int i = 0; i < device_count_; ++i) {
    if (devices_[i] == &device) return true;
  }
  if (device_count_ == kMaxDevices) return false;
  devices_[device_count_++] = &device;
  return true;
}

// Closes the gap in place, so the remaining devices keep their polling order.
void Machine::Detach(Device& device) {
  int kept = 0;
  for (int i = 0; i < device_count_; ++i) {
    if (devices_[i] != &device) devices_[kept++] = devices_[i];
  }
  for (int i = kept; i < device_count_; ++i) devices_[i] = nullptr;
  device_count_ = kept;
}

bool Machine::AttachUart(UartCore& uart, std::uint16_t base) {
  if (uart_count_ == kMaxUarts) return false;
  if (uart_count_ == 0) {
    first_uart_ = &uart;
    first_uart_vector_ =
        uart.irq() >= 0 && uart.irq() <= 7 ? Pic8259::kVectorBase + uart.irq() : -1;
    first_uart_port_ = base;
    // Reads first_uart_ and first_uart_port_, so both must be set before this call.
    UartModeChanged(uart);
  }
  uarts_[uart_count_++] = &uart;
  return true;
}

void Machine::DetachUart(UartCore& uart) {
  int kept = 0;
  for (int i = 0; i < uart_count_; ++i) {
    if (uarts_[i] != &uart) uarts_[kept++] = uarts_[i];
  }
  for (int i = kept; i < uart_count_; ++i) uarts_[i] = nullptr;
  uart_count_ = kept;
  if (first_uart_ == &uart) {
    // The next port keeps its accesses through the port space.
    first_uart_ = nullptr;
    first_uart_vector_ = -1;
    first_uart_port_ = kNoUartBase;
    first_uart_base_ = kNoUartBase;
  }
}

void Machine::UartModeChanged(UartCore& uart) {
  if (&uart == first_uart_) first_uart_base_ = uart.fast() ? first_uart_port_ : kNoUartBase;
}

void Machine::Deliver() {
  // The handler runs to completion; requests raised while it runs are
  // taken after it returns, so handlers never nest. Called with interrupts
  // enabled and a request pending.
  delivering_ = true;
  int n = 0;
  do {
    const int vector = pic_.PendingVector();
    if (vector < 0) break;
    const InterruptVector& v = vectors_[static_cast<std::size_t>(vector)];
    if (v.handler == nullptr) break;  // no handler serves it: it stays pending
    pic_.AcknowledgeVector(vector);
    if (v.received_run != nullptr && vector == first_uart_vector_ && first_uart_->PlainReceive()) {
      if (const std::size_t runs = v.received_run(v.context, first_uart_->PlainRun())) {
        first_uart_->EndPlainRuns(runs);
        // One acknowledge and one end of interrupt stand for the whole row of runs, since
        // received_run leaves the port and 8259 accesses to the machine.
        pic_.Out(Pic8259::kCommandPort, kNonSpecificEoi);
        n += static_cast<int>(runs);
        continue;
      }
    }
    v.handler(v.context);
    // The count bounds the loop, so a source that keeps requesting cannot hold the system here;
    // what is left waits for a later safe point.
    ++n;
  } while (disabled_ == 0 && pic_.requests() != 0 && n < kMaxDeliveries);
  delivered_ += static_cast<unsigned>(n);
  delivering_ = false;
}

std::size_t Machine::PlainSend(int vector, void (*handler)(void*),
                               std::span<const std::uint8_t> bytes) {
  if (first_uart_ == nullptr || vector != first_uart_vector_ || delivering_ || disabled_ != 0) {
    return 0;
  }
  if (pic_.requests() != 0 || pic_.in_service() != 0) return 0;
  UartCore& uart = *first_uart_;
  if ((pic_.mask() >> uart.irq() & 1) != 0) return 0;
  if (vectors_[static_cast<std::size_t>(vector)].handler != handler) return 0;
  if (!uart.PlainSendReady()) return 0;
  // The safe point that looks at the clock is left to the caller's own
  // write: devices polled there may change the port.
  const std::size_t before_look =
      kSafePointsPerClockRead - 1 - safe_points_ % kSafePointsPerClockRead;
  // With safe_points_ at 60 modulo 64, before_look is 3: the rounds count as 61, 62 and 63, and
  // the caller's own write becomes the 64th.
  const std::size_t n = std::min({bytes.size(), before_look, uart.PlainSendRoom()});
  if (n == 0) return 0;
  uart.TakePlainSend(bytes.first(n));
  // One per round: the accesses inside a handler return from SafePoint before it counts.
  safe_points_ += static_cast<unsigned>(n);
  delivered_ += n;
  return n;
}

void Machine::PollDevices(Nanos now) {
  last_device_poll_ = now;
  last_clock_read_ = now;
  for (int i = 0; i < device_count_; ++i) devices_[i]->Poll(now);
}

void Machine::RunTimed(Nanos now) {
  // Cleared before the calls, so a new time that a device asks for from Timed is kept. The
  // deadline is shared, hence every device is told.
  timed_at_ = kNoDeadline;
  for (int i = 0; i < device_count_; ++i) devices_[i]->Timed(now);
}

void Machine::LookAtClock() {
  if (device_count_ == 0) return;
  Nanos now = clock_.Now();
  last_clock_read_ = now;
  if (now >= timed_at_) RunTimed(now);
  if (now - last_device_poll_ >= kDevicePollInterval) PollDevices(now);
}

bool Machine::DeliveryPending() const {
  if (delivering_ || disabled_ != 0 || pic_.requests() == 0) return false;
  const int vector = pic_.PendingVector();
  return vector >= 0 && vectors_[static_cast<std::size_t>(vector)].handler != nullptr;
}

void Machine::SleepFor(Nanos extra_deadline) {
  WaitSet set;
  for (int i = 0; i < device_count_; ++i) devices_[i]->AddWaits(set);
  // An interrupt that a handler would take now is work, not a reason to
  // sleep: the wait only looks at the descriptors.
  if (DeliveryPending()) set.WakeAt(0);
  if (time_watch_ == TimeWatch::kTicks) set.WakeAt(dos_clock_.NextTickAt());
  if (time_watch_ == TimeWatch::kSeconds) set.WakeAt(dos_clock_.NextSecondAt());
  set.WakeAt(extra_deadline);
  ++idle_sleeps_;
  clock_.Wait(set);
  // The watch covers one sleep; the next time read has to set it again.
  time_watch_ = TimeWatch::kNone;
  Nanos now = clock_.Now();
  if (now >= timed_at_) RunTimed(now);
  PollDevices(now);
  // The wait may have been entered from a handler, and then requests stay pending until that
  // handler returns.
  if (!delivering_ && disabled_ == 0 && pic_.requests() != 0) Deliver();
}

void Machine::Idle() {
  if (progress_) {
    progress_ = false;
    SafePoint();
    return;
  }
  SleepFor(kNoDeadline);
}

// A sleep can end early for a descriptor, a device's deadline or a tick, so the clock decides when
// the wait is over.
void Machine::WaitUntil(Nanos deadline) {
  while (clock_.Now() < deadline) SleepFor(deadline);
}

DosTime Machine::TimeOfDay() {
  time_watch_ = TimeWatch::kTicks;
  SafePoint();
  return dos_clock_.Time();
}

DosTime Machine::TimeOfDaySeconds() {
  // Does not replace a tick watch already set, as that one ends the sleep sooner.
  if (time_watch_ == TimeWatch::kNone) time_watch_ = TimeWatch::kSeconds;
  SafePoint();
  return dos_clock_.Time();
}

DosDate Machine::Date() {
  SafePoint();
  return dos_clock_.Date();
}

}  // namespace kvt::host
