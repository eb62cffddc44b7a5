// The terminal loop: each turn lets a running program take a step, then
// handles at most one typed key or, when no key waits, one received
// character. Menus, dialogs and transfers run inside a turn and return to
// it.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// One turn. Returns true when something happened (a key, a received byte,
// a program command, an editor sending step); false when the turn found
// nothing to do.
bool TerminalTurn(System& sys);

// Runs turns until the session has been shut down; the machine sleeps
// after a turn that found nothing.
void TerminalLoop(System& sys);

// Sends a typed byte under the terminal options: on the line unless
// key_send_off, a BS over a double-byte character twice with
// kanji_bs_double, and on the screen too with local_echo (CR then as CR LF).
void SendKey(System& sys, std::uint8_t k);

}  // namespace kvt
