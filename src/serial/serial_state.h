// State of the serial line: the receive and transmit rings, the port
// addresses and the replaced interrupt vector, flow control in both
// directions, the transmitter watch that shuts a blocked transmitter off,
// the line settings and the throttle of the transmit path.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "host/machine/machine.h"
#include "serial/line_settings.h"

namespace kvt {

inline constexpr std::uint16_t kReceiveRingSize = 2048;
inline constexpr std::uint16_t kTransmitRingSize = 1042;

// Written only by the interrupt handler, read only by ReadReceived.
struct ReceiveRing {
  std::array<std::uint8_t, kReceiveRingSize> data{};
  std::uint16_t count = 0;
  std::uint16_t write_index = 0;
  std::uint16_t read_index = 0;
};

// Written only by QueueTransmit, drained only by the interrupt handler.
struct TransmitRing {
  std::array<std::uint8_t, kTransmitRingSize> data{};
  std::uint16_t count = 0;
  std::uint16_t write_index = 0;
  std::uint16_t read_index = 0;
};

// Writes the bytes into a ring's storage from the index on, wrapping at its
// end; returns the index after them. The caller keeps the count.
template <std::size_t N>
std::uint16_t CopyIntoRing(std::array<std::uint8_t, N>& data, std::uint16_t at,
                           std::span<const std::uint8_t> bytes) {
  const std::size_t first = std::min(bytes.size(), N - at);
  std::memcpy(data.data() + at, bytes.data(), first);
  std::memcpy(data.data(), bytes.data() + first, bytes.size() - first);
  return static_cast<std::uint16_t>((at + bytes.size()) % N);
}

// The UART's registers, from the base address the BIOS keeps for the port.
struct UartPorts {
  using Reg = host::UartCore::Register;
  host::UartRegisterPort<Reg::kData> data;  // receive buffer, transmit holding, divisor low
  host::UartRegisterPort<Reg::kInterruptEnable> interrupt_enable;  // also divisor high
  host::UartRegisterPort<Reg::kFifoControl> fifo_control;  // interrupt identification when read
  host::UartRegisterPort<Reg::kLineControl> line_control;
  host::UartRegisterPort<Reg::kModemControl> modem_control;
  host::UartRegisterPort<Reg::kLineStatus> line_status;
  host::UartRegisterPort<Reg::kModemStatus> modem_status;
};

enum FlowMode : std::uint8_t { kFlowNone = 0, kFlowXonXoff = 1, kFlowRtsCts = 2 };

struct SerialState {
  ReceiveRing receive_ring;
  TransmitRing transmit_ring;

  UartPorts ports;
  std::uint8_t vector = 0x0C;        // interrupt vector of the port's IRQ
  std::uint8_t irq_mask_bit = 0x10;  // its bit in the 8259 mask
  host::InterruptVector saved_vector{};

  std::uint8_t flow_mode = kFlowNone;
  std::uint8_t xon_pending = 0;
  std::uint8_t xoff_pending = 0;
  std::uint8_t peer_stopped = 0;      // this side asked the peer to stop
  std::uint8_t transmit_allowed = 1;  // 0 while the peer's XOFF holds us

  std::uint8_t transmit_busy = 0;  // the UART was not ready at the last interrupt
  std::uint8_t stall_count = 0;
  std::uint8_t transmit_stalled = 0;

  LineSettings line_settings;
  // The display text: 18 characters, CR, LF and a terminating zero.
  std::array<std::uint8_t, kLineSettingsTextSize + 3> display_text{};

  std::uint8_t throttle_given_up = 0;
  // A line without a wire stopped taking bytes from a full host buffer:
  // senders do not wait for it until it takes some again.
  std::uint8_t host_line_stopped = 0;
};

}  // namespace kvt
