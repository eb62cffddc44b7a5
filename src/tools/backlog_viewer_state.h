// What the backlog viewer keeps while it is open: the selected line and
// the screen row its highlight is on, the line that was at the top of the
// first page, whether the script opened it to pick a line and whether one
// was picked, the copy of the picked line being edited and the name typed
// for a save. All of it is set afresh at each opening; the mark the user
// sets lives in the store, which moves it when its slot is reused.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform_state.h"
#include "tools/backlog_state.h"

namespace kvt {

inline constexpr int kViewerRows = 23;  // lines shown at once, screen rows 0 to 22

struct BacklogViewerState {
  std::uint16_t selected_line = 0;   // a slot of the store
  std::uint16_t first_page_top = 0;  // the oldest line the opening showed
  std::uint8_t highlighted_row = 0;  // 0 to 22
  // The script asked for a line: a picked line ends the viewer instead of
  // going out on the line.
  bool pick_mode = false;
  bool picked = false;
  // The picked line as the user edits it, zero-terminated.
  std::array<std::uint8_t, kBacklogLineSize + 1> edit_line{};
  std::array<std::uint8_t, kFileNameBufferSize> save_name{};
};

}  // namespace kvt
