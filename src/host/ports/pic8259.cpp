#include "host/ports/pic8259.h"

namespace kvt::host {

void Pic8259::SetLine(int irq, bool high) {
  if (irq < 0 || irq > 7) return;
  auto bit = static_cast<std::uint8_t>(1u << irq);
  bool was_high = (lines_ & bit) != 0;
  if (high && !was_high) requests_ |= bit;
  if (!high) requests_ &= static_cast<std::uint8_t>(~bit);
  lines_ = high ? (lines_ | bit) : (lines_ & static_cast<std::uint8_t>(~bit));
}

int Pic8259::PendingIrq() const {
  std::uint8_t ready = requests_ & static_cast<std::uint8_t>(~mask_);
  for (int irq = 0; irq < 8; ++irq) {
    auto bit = static_cast<std::uint8_t>(1u << irq);
    if (in_service_ & bit) return -1;  // equal or higher priority in service
    if (ready & bit) return irq;
  }
  return -1;
}

int Pic8259::PendingVector() const {
  int irq = PendingIrq();
  return irq < 0 ? -1 : kVectorBase + irq;
}

int Pic8259::Acknowledge() {
  int irq = PendingIrq();
  if (irq < 0) return -1;
  auto bit = static_cast<std::uint8_t>(1u << irq);
  requests_ &= static_cast<std::uint8_t>(~bit);
  in_service_ |= bit;
  return kVectorBase + irq;
}

std::uint8_t Pic8259::In(std::uint16_t port) {
  if (port == kMaskPort) return mask_;
  return read_isr_ ? in_service_ : requests_;
}

void Pic8259::Out(std::uint16_t port, std::uint8_t value) {
  if (port == kMaskPort) {
    mask_ = value;
    return;
  }
  if (value == 0x20) {  // non-specific EOI: the highest-priority request in service
    for (int irq = 0; irq < 8; ++irq) {
      auto bit = static_cast<std::uint8_t>(1u << irq);
      if (in_service_ & bit) {
        in_service_ &= static_cast<std::uint8_t>(~bit);
        break;
      }
    }
  } else if ((value & 0xF8) == 0x60) {  // specific EOI
    in_service_ &= static_cast<std::uint8_t>(~(1u << (value & 7)));
  } else if ((value & 0x98) == 0x08) {  // OCW3: choose IRR or ISR for reads
    if (value & 0x02) read_isr_ = (value & 0x01) != 0;
  }
}

}  // namespace kvt::host
