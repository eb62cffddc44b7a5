// The master 8259 interrupt controller of the PC: IRQ 0 to 7 on vectors 08h
// to 0Fh, the mask register at port 21h and the command port 20h (end of
// interrupt). Inputs are edge-triggered: a request is latched when a line
// rises, and a device that wants another interrupt must lower and raise its
// line again (the UART does so when its interrupt enable register is
// rewritten).
#pragma once

#include <bit>
#include <cstdint>

#include "host/ports/port_space.h"

namespace kvt::host {

class Pic8259 final : public PortDevice {
 public:
  static constexpr std::uint16_t kCommandPort = 0x20;
  static constexpr std::uint16_t kMaskPort = 0x21;
  static constexpr std::uint8_t kVectorBase = 0x08;
  // As the BIOS leaves it: timer, keyboard and cascade enabled, COM1 (IRQ 4)
  // and COM2 (IRQ 3) masked.
  static constexpr std::uint8_t kBootMask = 0xB8;

  // Drives the request line of an IRQ; a rising edge latches a request.
  // A line that falls before its request was acknowledged withdraws it.
  void SetLine(int irq, bool high) {
    if (static_cast<unsigned>(irq) > 7) return;
    SetLines(static_cast<std::uint8_t>(1u << irq), high);
  }
  // The same for the IRQs of the bits set.
  [[gnu::always_inline]] void SetLines(std::uint8_t bits, bool high) {
    if (high) {
      requests_ |= bits & ~lines_;  // only a rising edge
      lines_ |= bits;
    } else {
      requests_ &= ~unsigned{bits};
      lines_ &= ~unsigned{bits};
    }
  }

  // The vector of the request that would be delivered now, or -1: the
  // highest-priority unmasked request with nothing of equal or higher
  // priority in service.
  int PendingVector() const {
    int irq = PendingIrq();
    return irq < 0 ? -1 : kVectorBase + irq;
  }
  // Moves the request of a vector PendingVector just gave into service.
  void AcknowledgeVector(int vector) {
    const unsigned bit = 1u << (vector - kVectorBase);
    requests_ &= ~bit;
    in_service_ |= bit;
  }
  // Moves that request into service and returns its vector (-1 when none).
  int Acknowledge() {
    int irq = PendingIrq();
    if (irq < 0) return -1;
    const unsigned bit = 1u << irq;
    requests_ &= ~bit;
    in_service_ |= bit;
    return kVectorBase + irq;
  }

  std::uint8_t In(std::uint16_t port) override {
    if (port == kMaskPort) return mask();
    return read_isr_ ? in_service() : requests();
  }
  // The machine calls this for every end of interrupt, so it stays inline.
  void Out(std::uint16_t port, std::uint8_t value) override {
    if (port == kMaskPort) {
      mask_ = value;
    } else if (value == 0x20) {         // non-specific EOI: the highest-priority request in service
      in_service_ &= in_service_ - 1u;  // lowest set bit off
    } else {
      OtherCommand(value);
    }
  }

  std::uint8_t mask() const { return static_cast<std::uint8_t>(mask_); }
  std::uint8_t in_service() const { return static_cast<std::uint8_t>(in_service_); }
  std::uint8_t requests() const { return static_cast<std::uint8_t>(requests_); }

 private:
  void OtherCommand(std::uint8_t value);
  int PendingIrq() const {
    const unsigned ready = requests_ & ~mask_;
    if (ready == 0) return -1;
    int irq = std::countr_zero(ready);
    // Nothing of equal or higher priority (a lower number) may be in service.
    unsigned blocking = in_service_ & ((2u << irq) - 1u);
    return blocking != 0 ? -1 : irq;
  }

  // Eight bits each, kept in full words: a store to a byte could alias
  // anything, and the machine reads these at every safe point.
  unsigned mask_ = kBootMask;
  unsigned requests_ = 0;
  unsigned in_service_ = 0;
  unsigned lines_ = 0;
  bool read_isr_ = false;  // OCW3 choice for reads of port 20h
};

}  // namespace kvt::host
