// Keyboard input: the PC keyboard as a stream of single bytes, read without
// waiting. Function, cursor and page keys become control bytes or two-byte
// results led by the hot-key prefix 1Ch; a double-byte character comes out
// as its lead byte, then its trail byte on the next call. The terminal
// loop reads its keys with ReadTerminalKey, which also gives the bytes the
// line gets for a key when the key codes are not the system's own.
#pragma once

#include <array>
#include <cstdint>

#include "platform/control_codes.h"
#include "system/terminal_options.h"

namespace kvt {

struct System;

// 0 when no key waits; a character in the low byte; an extended key as its
// scan code in the high byte with 0 low; a double-byte character as lead
// (high) and trail (low). Waits only for the trail of a lead byte, about
// 100 ms at most.
std::uint16_t RawKey(System& sys);
// One byte, 0 when no key waits.
std::uint8_t ReadKey(System& sys);

// What a key sends on the line in place of the system's bytes for it.
struct LineKeyBytes {
  std::array<std::uint8_t, 4> bytes{};
  std::uint8_t count = 0;  // 0: the key goes out as the system's bytes
};

// A key for the terminal loop. key is ReadKey's byte. When line has bytes,
// the key is whole in one call: second is the system's second byte for it
// (Delete's "D"; 0 for a one-byte key), and nothing is kept for the next.
// A typed character that Shift-JIS lacks has key 0 and the character in
// foreign, for a line whose encoding may carry it.
struct TerminalKey {
  std::uint8_t key = 0;
  std::uint8_t second = 0;
  LineKeyBytes line;
  char32_t foreign = 0;
};

// ReadKey, and for a key the codes send as bytes of their own, those bytes.
// With KeyCodes::kDos this is ReadKey but for a character Shift-JIS lacks,
// which is given in foreign instead of beeping.
TerminalKey ReadTerminalKey(System& sys, KeyCodes codes);

}  // namespace kvt
