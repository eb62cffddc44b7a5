// Keyboard input: the PC keyboard as a stream of single bytes, read without
// waiting. Function, cursor and page keys become control bytes or two-byte
// results led by the hot-key prefix 1Ch; a double-byte character comes out
// as its lead byte, then its trail byte on the next call.
#pragma once

#include <cstdint>

#include "platform/control_codes.h"

namespace kvt {

struct System;

// 0 when no key waits; a character in the low byte; an extended key as its
// scan code in the high byte with 0 low; a double-byte character as lead
// (high) and trail (low). Waits only for the trail of a lead byte, about
// 100 ms at most.
std::uint16_t RawKey(System& sys);
// One byte, 0 when no key waits.
std::uint8_t ReadKey(System& sys);

}  // namespace kvt
