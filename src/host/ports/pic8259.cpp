#include "host/ports/pic8259.h"

namespace kvt::host {

void Pic8259::OtherCommand(std::uint8_t value) {
  if ((value & 0xF8) == 0x60) {  // specific EOI
    in_service_ &= ~(1u << (value & 7));
  } else if ((value & 0x98) == 0x08) {  // OCW3: choose IRR or ISR for reads
    if (value & 0x02) read_isr_ = (value & 0x01) != 0;
  }
}

}  // namespace kvt::host
