// The text that IFW, WIFW, WAITW and WWAITW look for in the received text:
// the rest of the operand as written, byte for byte without escapes, or
// "$" and the name of a WM register whose text counts as it stands when
// the command runs.
#pragma once

#include <cstdint>
#include <optional>

namespace kvt {

struct System;

struct PatternSource {
  int reg = 0;                   // 0: the operand itself holds the pattern
  std::uint16_t literal_at = 0;  // buffer offset of the written pattern
};

// Reads the pattern from the byte after the parse position to the end of
// the operand, or the "$" and the register's name. Fails only on a name
// that is empty or names no WM register.
std::optional<PatternSource> ParsePatternSource(System& sys);

// Copies the pattern, at most 255 bytes, into the pattern buffer. Returns
// its length; 0 for an empty pattern.
int LoadPattern(System& sys, const PatternSource& source);

}  // namespace kvt
