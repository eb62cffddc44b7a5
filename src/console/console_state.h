// State of the console: the remembered cursor, the windows and attributes of
// the screen primitives, the terminal output engine's parser state and modes,
// and the keyboard's pending byte. One ConsoleState lives in System for the
// whole run; nothing here allocates.
#pragma once

#include <array>
#include <cstdint>

#include "console/beep.h"
#include "console/line_input_state.h"

namespace kvt {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct ScreenCursor {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
};

// Inclusive rows and columns, counted from 0.
struct WindowRect {
  std::uint8_t top = 0;
  std::uint8_t bottom = kScreenRows - 1;
  std::uint8_t left = 0;
  std::uint8_t right = kScreenColumns - 1;
};

// One of the four stackable sub-windows: its rectangle and what was in use
// in it when another window was selected.
struct SubWindow {
  WindowRect rect;
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  std::uint8_t attribute = 0x0F;
};

inline constexpr int kSubWindowCount = 4;  // identified by the bits 1, 2, 4 and 8

// Position and attribute kept by ESC [ s.
struct SavedCursorRecord {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  std::uint8_t attribute = 0x0F;
};

enum class EscapeKind : std::uint8_t {
  kNone,
  kCsi,            // after "["
  kCursorAddress,  // after "="
  kDesignator,     // after ")"
  kKanjiIn,        // after "$"
  kKanjiOut,       // after "("
};

inline constexpr int kEscapeBufferSize = 13;
inline constexpr int kParameterSlots = 7;

// Parameters of one control sequence, decoded when its final letter comes.
struct CsiParameters {
  std::array<std::uint8_t, kParameterSlots> values{};
  std::uint8_t separators = 0;  // ";" seen
  std::uint8_t digits = 0;      // digits of the current parameter
};

struct ConsoleState {
  // Screen primitives.
  ScreenCursor cursor;
  WindowRect active_window;
  WindowRect terminal_window{0, kScreenRows - 2, 0, kScreenColumns - 1};
  std::uint8_t current_attribute = 0x0F;
  std::uint8_t program_colour = 0x0F;
  bool cursor_hidden = false;
  std::array<SubWindow, kSubWindowCount> windows{};
  std::uint8_t open_windows = 0;    // bit mask
  std::uint8_t current_window = 0;  // 1, 2, 4 or 8; 0 when none is open

  // Terminal output engine. escape_count is 0 outside a sequence, 1 right
  // after ESC, and 2 plus the number of bytes collected after the
  // introducer.
  std::uint8_t escape_count = 0;
  EscapeKind escape_kind = EscapeKind::kNone;
  std::array<std::uint8_t, kEscapeBufferSize> escape_buffer{};
  CsiParameters parameters;
  std::uint8_t pending_lead = 0;  // 0 when no lead byte waits for its trail
  std::uint8_t kanji_mode = 0;    // 0 Shift-JIS; 1 and 2 JIS
  bool single_byte_mode = false;
  bool escapes_off = false;
  bool no_wrap = false;
  bool pending_wrap = false;
  SavedCursorRecord saved_cursor;

  // Keyboard.
  std::uint8_t pending_key_byte = 0;
  // DOS key input (08h): the scan code of an extended key whose 0 was
  // given last, for the next read.
  std::uint8_t dos_pending_scan = 0;
  // The last key read was F1: a hot-key prefix that no letter follows, so
  // a key typed after it is not taken as its letter.
  bool hot_key_alone = false;

  // Line input editor.
  LineInputState line_input;

  // The end of the speaker's tone.
  BeepTone tone;
};

}  // namespace kvt
