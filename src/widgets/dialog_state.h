// State of the menu windows: the one screen save that every dialog fills
// when it opens and writes back when it closes, the window record that all
// dialogs share, and the results of the last choice list. Fixed buffers for
// the whole run; nothing here allocates.
#pragma once

#include <array>
#include <cstdint>

#include "console/console_state.h"
#include "console/engine_progress.h"
#include "host/video/video_memory.h"

namespace kvt {

// Rows 1 to 24 of the screen are saved; row 25 is left to the prompts.
inline constexpr int kSavedRows = kScreenRows - 1;

struct SavedCell {
  std::uint8_t ch = 0x20;
  std::uint8_t attr = 0x07;
};

// What a dialog takes over and must give back: the cells and everything that
// decides where and how the terminal writes next. Besides what the screen
// primitives keep (cursor, attribute, windows), the output engine's
// unfinished work is kept too (an escape sequence or a lead byte received
// just before the dialog, a pending wrap, the JIS kanji mode), so the
// dialog's own texts are not taken into it and the terminal goes on with it
// afterwards as if nothing had come between.
struct ScreenSave {
  std::array<std::array<SavedCell, kScreenColumns>, kSavedRows> cells{};
  // What the cells' stand-ins stand for, where a character Shift-JIS lacks
  // is shown.
  host::VideoMemory::ForeignPlane foreign{};
  ScreenCursor cursor;
  std::uint8_t current_attribute = 0x0F;
  std::uint8_t program_colour = 0x0F;
  bool cursor_hidden = false;
  WindowRect active_window;
  std::array<SubWindow, kSubWindowCount> windows{};
  std::uint8_t open_windows = 0;
  std::uint8_t current_window = 0;
  EngineProgress engine;
};

// The window record shared by all dialogs. Rows and columns count from 1 and
// include the frame. Texts are zero-terminated and must outlive the dialog
// that uses them (they are the system's fixed messages or state buffers).
struct WindowRecord {
  std::uint8_t top = 1;
  std::uint8_t left = 1;
  std::uint8_t bottom = 4;
  std::uint8_t right = 40;
  std::uint8_t frame_colour = 42;  // colour number of the frame and title
  const char* title = "";
  std::uint8_t body_colour = 70;  // colour number of the text inside
  const char* header = nullptr;   // first inner row above the items, or none
  // Item i (from 1) starts at items + (i - 1) * item_stride.
  const char* items = nullptr;
  std::uint8_t item_stride = 0;
  std::uint8_t item_count = 0;
  std::uint8_t item_offset = 0;  // rows between the first inner row and item 1
  std::uint8_t first_item = 1;   // range the highlight may take
  std::uint8_t last_item = 1;
  std::uint8_t current_item = 1;
  std::uint8_t no_wrap = 0;      // 1: moving past an end returns a code
  std::uint8_t frame_drawn = 0;  // 1: only the highlight is drawn again
};

// What the last choice list ended with.
struct ChoiceResults {
  std::uint8_t highlighted = 0;      // item under the bar at the end
  std::uint8_t typed_key = 0;        // the key that ended it, unless CR
  std::uint8_t chosen_by_enter = 0;  // 1: CR ended it
  std::uint8_t moved = 0;            // the bar moved and the list goes on
  std::uint8_t by_hot_key = 0;       // 1: typed_key came after 1Ch (a function key)
};

struct DialogState {
  ScreenSave save;
  WindowRecord window;
  ChoiceResults results;
};

}  // namespace kvt
