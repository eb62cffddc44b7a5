// State of the file sender: whether a file is being shown instead of sent,
// and the marker an ESC from the user leaves behind.
#pragma once

#include <cstdint>

namespace kvt {

struct SendFileState {
  std::uint8_t display = 0;       // 1 while a file is shown on the screen
  std::uint8_t abort_marker = 0;  // ESC (1Bh) when the user ended the run
  std::uint8_t transfer_done = 0;
};

}  // namespace kvt
