// What the transfer status window remembers between its updates: how many
// cells each value took when it was last shown, so a shorter value blanks
// what is left of a longer one (values are written in place, and a byte
// count that starts again at a new file would otherwise keep the old
// digits), and the attribute the values are written in.
#pragma once

#include <array>
#include <cstdint>

namespace kvt {

// The values of the window, each in a place of its own.
enum StatusField : std::uint8_t {
  kStatusFileName,  // row 4
  kStatusBlocks,    // row 5: the blocks count
  kStatusTotal,     // row 5: "Number of blocks: " and the total
  kStatusErrors,    // row 6: the error count and the duplicate count
  kStatusState,     // row 7: the state messages
  kStatusBytes,     // row 8: the byte count
  kStatusLength,    // row 8: "/ " and the announced length
  kStatusFieldCount,
};

struct StatusWindowState {
  std::array<std::uint8_t, kStatusFieldCount> shown_width{};
  std::uint8_t value_attribute = 0x0F;
};

}  // namespace kvt
