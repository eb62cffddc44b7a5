// JIS X 0208 to Shift-JIS: the pairs of the JIS kanji mode are written to the
// screen in the encoding the rest of the system (and the renderer) reads.
#pragma once

#include <cstdint>

namespace kvt {

struct BytePair {
  std::uint8_t first = 0;
  std::uint8_t second = 0;
  bool operator==(const BytePair&) const = default;
};

// Both bytes from 21h to 7Eh make a JIS pair; any other pair is returned as
// it came, since it names no JIS character.
constexpr BytePair JisToShiftJis(std::uint8_t first, std::uint8_t second) {
  const bool valid = first >= 0x21 && first <= 0x7E && second >= 0x21 && second <= 0x7E;
  if (!valid) return BytePair{first, second};
  // Two JIS rows share one Shift-JIS lead byte; A0h to BFh are skipped for
  // the half-width katakana.
  const int lead = ((first - 0x21) >> 1) + (first <= 0x5E ? 0x81 : 0xC1);
  int trail;
  if (first & 1) {
    trail = second + (second <= 0x5F ? 0x1F : 0x20);  // 7Fh is no trail byte
  } else {
    trail = second + 0x7E;
  }
  return BytePair{static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)};
}

}  // namespace kvt
