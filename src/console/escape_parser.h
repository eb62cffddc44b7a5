// The escape parser of the terminal output engine: the byte after ESC, the
// short sequences (kanji in and out, the designator, ESC = row column) and
// the collection of control sequences after ESC [. Every byte of an open
// sequence comes here; each sequence ends by returning to the normal state,
// executed or not, and the byte that made it malformed is swallowed.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// Opens a sequence: ESC was written in the normal state.
void BeginEscape(System& sys);
// One byte of the open sequence.
void EscapeByte(System& sys, std::uint8_t byte);

}  // namespace kvt
