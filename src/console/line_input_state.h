// What the line input editor keeps between calls: the pending lead byte of
// a double-byte character cut in two by a returning call, and where the
// previous call left the cursor, for callers that edit one line across many
// calls. Also its working buffers, fixed for the whole run.
#pragma once

#include <array>
#include <cstdint>

namespace kvt {

inline constexpr int kLineInputMax = 128;  // field size limit, terminator included

struct LineInputState {
  std::uint8_t pending_lead = 0;  // 0 when none
  bool pair_room = false;         // the pair of the pending lead fits

  // Where the previous call ended.
  std::uint8_t kept_index = 0;
  std::uint8_t kept_length = 0;
  std::uint8_t kept_row = 0;
  std::uint8_t kept_column = 0;

  // Working state of a call.
  std::array<std::uint8_t, kLineInputMax + 1> edit{};
  std::array<std::uint8_t, kLineInputMax + 1> tail{};
  std::uint8_t start_row = 0;  // field start on the screen
  std::uint8_t start_column = 0;
};

}  // namespace kvt
