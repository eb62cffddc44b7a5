// State of the two send-line editors that lives for the whole run: whether
// the one-line editor is open and sending, the twelve stored lines of the
// twelve-line editor with its current line, and where the start-up reader
// of "ED12" stands while it fills them.
#pragma once

#include <array>
#include <cstdint>

#include "console/console_state.h"
#include "console/engine_progress.h"

namespace kvt {

inline constexpr int kSendLineCount = 12;
inline constexpr int kSendLineSize = 60;  // 58 bytes of text at most and a terminating zero
inline constexpr int kSendLineText = 58;

struct Ed12Reader {
  std::uint8_t line = 0;    // 0 to 11; 12 when every line was read
  std::uint8_t column = 0;  // bytes stored in the line so far
  bool overflowed = false;  // the line was cut at 58 bytes; the rest up to CR is dropped
};

// The one-line editor's send state.
inline constexpr std::uint8_t kLineIdle = 0;
inline constexpr std::uint8_t kLineSending = 1;  // one byte of the line goes out each turn

// What a sent line ends with and what stays in the edit line after it.
enum class LineSendMode : std::uint8_t {
  kCr = 0,    // CR: the line and a CR, then an empty line
  kDown = 1,  // cursor down: the line and a CR, and the line stays for sending again
  kUp = 2,    // cursor up: the line alone, then an empty line
};

inline constexpr int kEditLineSize = 80;  // 79 bytes of text at most and a terminating zero

// What the terminal writes with, kept aside while the edit row has the
// screen, so received text goes on exactly where and how it left off.
struct HeldTerminal {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  std::uint8_t attribute = 0;
  std::uint8_t program_colour = 0;
  bool cursor_hidden = false;
  EngineProgress engine;
  // Where the peer saved its cursor: switching windows would move it.
  SavedCursorRecord saved_cursor;
};

struct LineEditorState {
  bool active = false;  // the edit line is open on row 23
  std::uint8_t send_state = kLineIdle;
  LineSendMode send_mode = LineSendMode::kCr;
  std::uint8_t send_position = 0;  // the next byte of edit_line to go out
  // The byte at send_position is the second of a double-byte character:
  // it goes out as it is, never as the start of an escape.
  bool send_trail = false;
  std::array<std::uint8_t, kEditLineSize> edit_line{};
  // Where the line input editor left the cursor in the edit line; other
  // prompts use the line input editor in between.
  std::uint8_t kept_index = 0;
  std::uint8_t kept_column = 0;
  HeldTerminal held;
};

struct EditorState {
  LineEditorState line_editor;
  std::array<std::array<std::uint8_t, kSendLineSize>, kSendLineCount> send_lines{};
  std::uint8_t current_line = 1;  // 1 to 12
  Ed12Reader ed12;
};

}  // namespace kvt
