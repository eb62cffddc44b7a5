// The line input editor: edits one line of text in place on the screen for
// the prompts, the script's input commands and the line editors. It always
// inserts, moves and deletes a Shift-JIS character as one unit, can draw a
// coloured block cursor, and either runs until an ending key or handles a
// single key and returns, so an editor can interleave it with its own keys.
//
// Keys: CR and the four ending keys end the input; 08h deletes before the
// cursor, 1Dh "D" (Delete) and ESC "D" at it; 02h and 0Ch move left and
// right; 1Ah (Home) clears the field; other control bytes beep. A character
// that does not fit beeps and sets the refused flag.
#pragma once

#include <array>
#include <cstdint>

namespace kvt {

struct System;

enum class LineInputMode : std::uint8_t {
  kEdit = 0,           // edit until CR or an ending key
  kWaitingKey = 2,     // handle at most one waiting key; return at once
  kGivenKey = 3,       // handle only the given key
  kGivenThenEdit = 4,  // the given key first, then as kEdit
};

// Filled by the caller before a call; it stays as set until changed.
struct LineInputSettings {
  LineInputMode mode = LineInputMode::kEdit;
  std::uint8_t given_key = 0;                 // the first key of kGivenKey and kGivenThenEdit
  std::array<std::uint8_t, 4> ending_keys{};  // 0: slot unused
  bool highlight = false;                     // draw the block cursor
  std::uint8_t normal_colour = 0xE1;          // colour codes of the block cursor
  std::uint8_t highlight_colour = 0xC5;
  // Start at the cursor index and screen column of the previous call, not
  // at the end of the text.
  bool keep_position = false;
  // The text the call starts with is a suggestion: a character typed before
  // any other key replaces it, while CR takes it as it is and an editing
  // key (a cursor key, BS, Delete, Home) starts editing it in place.
  bool replace_untouched = false;
};

struct LineInputResult {
  std::uint8_t last_key = 0;  // the key that ended the call, 0 when none came
  bool key_taken = false;     // false when kWaitingKey found no key
  bool refused = false;       // a key was refused: field full, cursor at an end
  int length = 0;             // text length in bytes
  int cursor_index = 0;       // byte offset of the cursor
};

// Edits text in place. The text is read up to text_end (0 or a line-end
// byte) and written back as the edited text followed by text_end; the field
// holds at most field_size - 1 bytes (field_size at most 128), so the buffer
// must have room for field_size bytes. The field starts at the screen cursor.
// echo: draw the text and every edit. stop_when_full: end the call when a
// character is refused because the field is full.
LineInputResult LineInput(System& sys, const LineInputSettings& settings, std::uint8_t* text,
                          std::uint8_t text_end, int field_size, bool echo, bool stop_when_full);

}  // namespace kvt
