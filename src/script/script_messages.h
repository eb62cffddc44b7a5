// Texts the loader and the operand readers print in the same shape: the
// error line that names a keyword, a source line or an unknown name, and
// the five-digit numbers of the reports.
#pragma once

#include <array>
#include <cstdint>

namespace kvt {

struct System;

// On a new line from column 5, in red: at most 21 bytes of text (fewer when
// a zero comes first), then a line end; bright white follows.
void PrintErrorLine(System& sys, const std::uint8_t* text, int length);
// A value as five ASCII digits with leading zeros and a zero byte.
std::array<std::uint8_t, 6> FiveDigits(std::uint16_t value);
// A value in decimal without leading zeros ("0" for 0), zero-terminated.
std::array<std::uint8_t, 6> DecimalText(std::uint16_t value);

}  // namespace kvt
