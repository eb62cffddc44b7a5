// A byte the user typed, as the terminal sends it: on the line under the
// terminal options, and on the screen too when the options echo it.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// Sends a typed byte under the terminal options: on the line unless
// key_send_off, a BS over a double-byte character twice with
// kanji_bs_double, and on the screen too with local_echo (CR then as CR LF).
void SendKey(System& sys, std::uint8_t k);

}  // namespace kvt
