// The address of one register of a serial port, as the system computed it
// from the port's base, together with the register it is meant to be. An
// access through it is the same port access as through the bare address;
// the machine only uses the register to serve it without decoding the
// address, when the address is that register of the port it serves itself.
#pragma once

#include <cstdint>

#include "host/uart/uart_core.h"

namespace kvt::host {

template <UartCore::Register R>
struct UartRegisterPort {
  static constexpr UartCore::Register kRegister = R;
  std::uint16_t address = 0;
  constexpr operator std::uint16_t() const { return address; }
};

}  // namespace kvt::host
