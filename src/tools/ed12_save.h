// Saving the twelve stored send lines to the file "ED12" in the current
// directory, where start-up reads them back from.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

inline constexpr std::uint8_t kEd12FileName[] = "ED12";

// Beeps, writes the twelve lines from the start of "ED12" (opened for
// reading and writing, or created when it cannot be opened), each followed
// by CR LF, closes the file and beeps again. A longer file keeps what lies
// past the twelfth line: the reader stops there. The writing stops at the
// first failed write, leaving the lines before it. When the file can be
// neither opened nor created, nothing is written: slot 4 is closed and a
// beep sounds, with no message. The lines are never changed.
void SaveEd12(System& sys);

}  // namespace kvt
