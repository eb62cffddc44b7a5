// State of the two send-line editors that lives for the whole run: whether
// the one-line editor is open and sending, the twelve stored lines of the
// twelve-line editor with its current line, and where the start-up reader
// of "ED12" stands while it fills them.
#pragma once

#include <array>
#include <cstdint>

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
inline constexpr std::uint8_t kLineEndSent = 2;  // the line's end went out

struct LineEditorState {
  bool active = false;  // the edit line is open on row 23
  std::uint8_t send_state = kLineIdle;
};

struct EditorState {
  LineEditorState line_editor;
  std::array<std::array<std::uint8_t, kSendLineSize>, kSendLineCount> send_lines{};
  std::uint8_t current_line = 1;  // 1 to 12
  Ed12Reader ed12;
};

}  // namespace kvt
