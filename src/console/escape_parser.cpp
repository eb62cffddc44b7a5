/*
 * Interprets escape sequences one byte at a time, keeping all progress in ConsoleState so that a
 * sequence may be split over several calls. BeginEscape sets escape_count to 1, and EscapeByte
 * hands the next byte to AfterEscape, which acts at once or picks an escape_kind. Later bytes are
 * routed by that kind until EndEscape sets the count back to 0.
 */
#include "console/escape_parser.h"

#include <algorithm>

#include "console/csi_commands.h"
#include "console/output_actions.h"
#include "console/screen.h"
#include "system/system.h"

namespace kvt {

namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kLowestCsiByte = 0x30;   // "0"
constexpr std::uint8_t kHighestCsiByte = 0x75;  // "u"

void EndEscape(ConsoleState& con) {
  con.escape_count = 0;
  con.escape_kind = EscapeKind::kNone;
}

void Continue(ConsoleState& con, EscapeKind kind) {
  con.escape_kind = kind;
  // Two means that nothing is collected yet; CollectCsi and CursorAddress count their bytes from
  // here.
  con.escape_count = 2;
}

// ESC M: up one row, or scroll the window down at its top.
void ReverseIndex(System& sys) {
  const ConsoleState& con = sys.console;
  const int column = con.cursor.column;
  if (con.cursor.row > con.active_window.top) {
    SetCursor(sys, con.cursor.row - 1, column);
  } else {
    ScrollWindowDown(sys);
    SetCursor(sys, con.active_window.top, column);
  }
}

// ESC E: from the margin, cursor-right lands on the next line.
void NextLineSequence(System& sys) {
  SetCursor(sys, sys.console.cursor.row, sys.console.active_window.right);
  CursorRight(sys);
}

void AfterEscape(System& sys, std::uint8_t byte) {
  ConsoleState& con = sys.console;
  // The kanji shifts are honoured even while escapes are off.
  switch (byte) {
    case '$':
      Continue(con, EscapeKind::kKanjiIn);
      return;
    case '(':
      Continue(con, EscapeKind::kKanjiOut);
      return;
    case 'K':
      con.kanji_mode = 2;
      EndEscape(con);
      return;
    case 'H':
      con.kanji_mode = 0;
      EndEscape(con);
      return;
    default:
      break;
  }
  // Closed before the second switch, so a swallowed byte leaves nothing open; cases that need more
  // bytes reopen through Continue. With escapes_off set, even "[" ends here.
  EndEscape(con);
  if (con.escapes_off) return;
  switch (byte) {
    case '[':
      Continue(con, EscapeKind::kCsi);
      return;
    case '=':
      Continue(con, EscapeKind::kCursorAddress);
      return;
    case ')':
      Continue(con, EscapeKind::kDesignator);
      return;
    case '*':
      ClearWindow(sys);
      return;
    case 'D':
      LineFeed(sys);
      return;
    case 'E':
      NextLineSequence(sys);
      return;
    case 'M':
      ReverseIndex(sys);
      return;
    default:
      return;  // swallowed
  }
}

void CollectCsi(System& sys, std::uint8_t byte) {
  ConsoleState& con = sys.console;
  // Blanks take no slot: ESC [ 1 blank 0 A collects 1 and 0.
  if (byte == kBlank) return;
  const int length = con.escape_count - 2;
  // All 13 slots are filled, so this byte is dropped instead of being written past the buffer.
  if (length == kEscapeBufferSize) {
    EndEscape(con);
    return;
  }
  // The final byte is stored too but not counted in length: ESC [ 5 A reaches its handler with
  // length 1.
  con.escape_buffer[length] = byte;
  ++con.escape_count;
  if (byte < kLowestCsiByte || byte > kHighestCsiByte) {
    EndEscape(con);
    return;
  }
  if (const CsiHandler handler = FindCsiHandler(byte)) {
    // Ended first, so the handler runs in the normal state; EndEscape leaves escape_buffer intact
    // for it to read.
    EndEscape(con);
    handler(sys, con.escape_buffer.data(), length);
  }
}

// ESC = row column, both offset by 20h; absolute screen coordinates.
void CursorAddress(System& sys, std::uint8_t byte) {
  ConsoleState& con = sys.console;
  // Lower bytes count as 20h, so neither offset goes negative.
  byte = std::max(byte, kBlank);
  if (con.escape_count == 2) {
    con.escape_buffer[0] = byte;
    con.escape_count = 3;
    return;
  }
  EndEscape(con);
  const WindowRect& w = con.active_window;
  // Bytes 25h and 2Ah give row 5 and column 10, then limited to the active window.
  const int row = std::clamp(con.escape_buffer[0] - kBlank, int{w.top}, int{w.bottom});
  const int column = std::clamp(byte - kBlank, int{w.left}, int{w.right});
  SetCursor(sys, row, column);
}

}  // namespace

void BeginEscape(System& sys) {
  sys.console.escape_count = 1;
  sys.console.escape_kind = EscapeKind::kNone;
}

void EscapeByte(System& sys, std::uint8_t byte) {
  ConsoleState& con = sys.console;
  if (con.escape_count == 1) {
    AfterEscape(sys, byte);
    return;
  }
  switch (con.escape_kind) {
    case EscapeKind::kCsi:
      CollectCsi(sys, byte);
      return;
    case EscapeKind::kCursorAddress:
      CursorAddress(sys, byte);
      return;
    case EscapeKind::kKanjiIn:
      con.kanji_mode = (byte == 'B' || byte == '@') ? 1 : 0;
      break;
    case EscapeKind::kKanjiOut:
      con.kanji_mode = 0;
      break;
    case EscapeKind::kDesignator:
      // Any other designator leaves the mode as it was.
      if (byte == '0') con.single_byte_mode = false;
      if (byte == '3') con.single_byte_mode = true;
      break;
    case EscapeKind::kNone:
      break;
  }
  EndEscape(con);
}

}  // namespace kvt
