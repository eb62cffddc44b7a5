// Filling the twelve stored send lines from the bytes of the file "ED12" at
// start-up: CR ends a line, other control bytes are dropped, a line keeps
// its first 58 bytes.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// Back to the first line, column 0. The stored lines are left as they are.
void ResetEd12Reader(System& sys);
// Takes one byte of the file. Returns true once the twelfth line has ended:
// the reader takes nothing more then.
bool ReadEd12(System& sys, std::uint8_t byte);

}  // namespace kvt
