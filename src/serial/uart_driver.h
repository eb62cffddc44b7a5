// The driver of the PC's serial port: it finds the UART through the BIOS
// data area, takes over the port's interrupt vector, programs the UART from
// the line settings, and does all line work in one interrupt handler that
// fills the receive ring, drains the transmit ring, obeys and applies flow
// control, and shuts itself off when the transmitter stays blocked. It
// reaches the UART and the 8259 only through port reads and writes, or
// through the machine's rows of interrupts that stand for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kvt::host {
struct ReceivedRun;
}  // namespace kvt::host

namespace kvt {

struct System;
struct LineSettings;

// Receive thresholds: the peer is asked to stop above the first and to go on
// below the second.
inline constexpr std::uint16_t kStopPeerAbove = 1024;
inline constexpr std::uint16_t kResumePeerBelow = 512;
// Handler runs in a row that end with data still queued before the driver
// gives the transmitter up.
inline constexpr std::uint8_t kStallRuns = 4;

// Reads the port base from the BIOS data area for the start-up's com_port, computes the
// register addresses, saves the port's interrupt vector and points it at the
// handler. Leaves the 8259 mask and the UART alone.
void InstallUart(System& sys);
// Masks the IRQ, turns DTR, RTS, OUT2 and the UART's interrupts off, and puts
// the saved vector back.
void ReleaseUart(System& sys);

void MaskUartIrq(System& sys);
void UnmaskUartIrq(System& sys);

// Programs the UART from the line settings (FIFO probe, divisor, format, flow
// mode, DTR, RTS and OUT2, received-data interrupt), unmasks the IRQ and ends
// a stall.
void ProgramUart(System& sys);

void ResetRings(System& sys);
void ResetFlowState(System& sys);

// The receive handler's flow mode the settings ask for: XON/XOFF when the
// mode byte has it, else RTS/CTS when hard flow is on, else none.
std::uint8_t FlowModeFor(const LineSettings& ls);

// The next received byte, or nothing when the receive ring is empty. A
// receive poll: a line without a wire hands over its next byte here.
std::optional<std::uint8_t> ReadReceived(System& sys);
// Up to out.size() received bytes at once, oldest first: what as many
// ReadReceived calls in a row would give, with one receive poll when the
// ring is empty. How many.
std::size_t ReadReceivedBytes(System& sys, std::span<std::uint8_t> out);
// Appends the byte to the transmit ring unless it is full (then the byte is
// dropped) and enables the transmitter interrupt.
void QueueTransmit(System& sys, std::uint8_t b);
// Restarts the transmitter when bytes are queued and it has not stalled.
void KickTransmitter(System& sys);

// The interrupt handler; the context is the System.
void UartInterrupt(void* context);
// A row of the handler's runs on a received-data interrupt, one byte each,
// while each run only stores its byte (or loses it to a full ring) and
// finds nothing to send: the handler's effects of those runs, and how many
// they are. The machine makes their port accesses (host::InterruptVector).
std::size_t UartReceivedRun(void* context, const host::ReceivedRun& run);

}  // namespace kvt
