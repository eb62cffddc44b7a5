// The transmit path and line control: SendByte queues every byte the system
// sends and paces the caller so the transmit ring does not overflow; the
// break signal and the line cut act on the UART's line and modem control.
#pragma once

#include <cstdint>
#include <span>

#include "host/clock/clock.h"

namespace kvt {

struct System;

// Above this many queued bytes a sender waits for the ring to drain.
inline constexpr std::uint16_t kThrottleAbove = 1032;
// After the first throttle wait, a ring still this full is waited for again.
inline constexpr std::uint16_t kThrottleAgainFrom = 256;
// On a line with a wire, a sender that finds more than this many bytes
// queued also waits one character time, so it keeps pace with the wire.
inline constexpr std::uint16_t kWirePaceAbove = 512;

// The pauses that stand for the busy loops of the PC: 251 iterations before
// every byte (lines with a wire only) and 50,001 after a busy transmitter.
inline constexpr host::Nanos kBytePause = 20 * host::kMicro;
inline constexpr host::Nanos kBusyPause = 3 * host::kMilli;

// The wait SendByte makes before each byte while the transmit ring is
// nearly full: about half a second, once more when the ring is still a
// quarter full, and given up while the ring stays full. A transfer runs it
// once as it ends.
void ApplyTransmitThrottle(System& sys);
// Queues the byte (and an LF after a CR when lf_after_sent_cr is set);
// returns when it is queued or dropped.
void SendByte(System& sys, std::uint8_t b);
// Queues the byte as it is, with SendByte's pacing and throttle but never
// an added LF: the bytes of a binary transfer go out unchanged.
void SendRawByte(System& sys, std::uint8_t b);
// SendRawByte for each byte in turn. While the ring is empty and the
// transmitter idle and ready, the machine sends bytes whose interrupt
// would take them at once in rounds of many (host::Machine::PlainSend),
// with the same outcome as one call per byte.
void SendRawBytes(System& sys, std::span<const std::uint8_t> bytes);
// Beeps, then holds the line in the break state for 150 ms; the line
// settings stay.
void SendBreak(System& sys);
// Drops DTR and RTS for about 1.1 s, discards everything queued or received,
// and programs the UART again.
void CutLine(System& sys);

}  // namespace kvt
