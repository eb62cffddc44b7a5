// Saving the twelve stored send lines to the file "ED12" in the current
// directory, where start-up reads them back from.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

inline constexpr std::uint8_t kEd12FileName[] = "ED12";

// Beeps, writes the twelve lines, each followed by CR LF, to a fresh file
// beside "ED12" and puts it in the old file's place, then beeps again. What
// an older, longer file held past the new lines follows them, as when the
// file was written in place: the reader stops at the twelfth line. When a
// write, the close or the replacing fails, or "ED12" may not be written,
// the old file stays as it was byte for byte and the notice "ED12 not
// saved: REASON" says why. The lines are never changed; slot 4 is closed
// afterwards.
void SaveEd12(System& sys);

}  // namespace kvt
