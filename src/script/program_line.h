// One line of a .PRG source file turned into a stored command: the line
// syntax (a leading line number, comments, the keyword, the quoted operand)
// and the storing into the program image with its limits.
#pragma once

#include <array>
#include <cstdint>

#include "script/script_state.h"

namespace kvt {

struct System;

// A line holds at most 255 bytes before its CR; the 256th is an error.
inline constexpr int kLineBufferSize = kMaxSourceLine + 1;

struct SourceLine {
  std::array<std::uint8_t, kLineBufferSize> bytes{};  // the line without its CR
  int length = 0;
  // The keyword letters collected on the last line that had one, upper
  // case; the load error report names it.
  std::array<std::uint8_t, kLineBufferSize> keyword{};
  int keyword_length = 0;
};

enum class LineOutcome : std::uint8_t {
  kNoEntry,  // a comment or an empty line
  kStored,
  kFailed,  // the error line is printed where the failure has one
};

// Scans the line and stores its command, setting the loader's
// END-seen and effective-command flags and counting the declarations.
LineOutcome StoreProgramLine(System& sys, SourceLine& line);

}  // namespace kvt
