#include "host/ports/pic8259.h"

namespace kvt::host {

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
    in_service_ &= static_cast<std::uint8_t>(in_service_ - 1u);  // lowest set bit off
  } else if ((value & 0xF8) == 0x60) {                           // specific EOI
    in_service_ &= static_cast<std::uint8_t>(~(1u << (value & 7)));
  } else if ((value & 0x98) == 0x08) {  // OCW3: choose IRR or ISR for reads
    if (value & 0x02) read_isr_ = (value & 0x01) != 0;
  }
}

}  // namespace kvt::host
