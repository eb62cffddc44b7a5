/*
 * Works on the cells of video memory and on the cursor and colour state in sys.console. Fills and
 * erasures take screen coordinates and are cut to the screen, while the scrolls and ClearWindow
 * use the active window and finish by placing the cursor on its left margin. Colours come in as
 * packed codes, which ColourAttribute turns into the attribute byte that the cell writes use.
 */
#include "console/screen.h"

#include <algorithm>

#include "platform/strings.h"
#include "system/system.h"

namespace kvt {

namespace {

constexpr std::uint8_t kCursorShapeStart = 6;
constexpr std::uint8_t kCursorShapeEnd = 7;
constexpr std::uint8_t kCursorOff = 0x20;

int ClampColumn(int column) {
  return std::clamp(column, 0, kScreenColumns - 1);
}

}  // namespace

ScreenCursor GetCursor(System& sys) {
  return sys.console.cursor;
}

// Moves the video cursor from cell to cell and leaves it on the last one, without updating
// console.cursor; ClearWindow therefore sets the cursor after its fills. A rectangle that is empty
// after the cut changes no cell.
void FillRect(System& sys, int top, int bottom, int left, int right, FillMode mode,
              std::uint8_t value) {
  host::VideoMemory& video = sys.host.video;
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kScreenRows - 1);
  right = std::min(right, kScreenColumns - 1);
  // The cursor would flicker across the rectangle while the cells change.
  const bool was_hidden = sys.console.cursor_hidden;
  HideCursor(sys);
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      video.SetCursorPosition(row, column);
      if (mode == FillMode::kCharacters) {
        video.WriteCharAtCursor(value);
      } else {
        // Writing the character back with the new attribute keeps the text in place.
        video.WriteAtCursor(video.ReadAtCursor().ch, value);
      }
    }
  }
  // HideCursor overwrites cursor_hidden, so the earlier state decides here: a cursor that was
  // already hidden stays hidden.
  if (!was_hidden) ShowCursor(sys);
}

void ScrollWindowUp(System& sys) {
  const WindowRect& w = sys.console.active_window;
  sys.host.video.ScrollUp(1, kScrolledAttribute, w.top, w.left, w.bottom, w.right);
  // NextLine relies on this position when it scrolls; LineFeed puts its own column back
  // afterwards.
  SetCursor(sys, w.bottom, w.left);
}

void ScrollWindowDown(System& sys) {
  const WindowRect& w = sys.console.active_window;
  sys.host.video.ScrollDown(1, kScrolledAttribute, w.top, w.left, w.bottom, w.right);
  SetCursor(sys, w.top, w.left);
}

void ClearWindow(System& sys) {
  const WindowRect w = sys.console.active_window;
  FillRect(sys, w.top, w.bottom, w.left, w.right, FillMode::kCharacters, 0);
  FillRect(sys, w.top, w.bottom, w.left, w.right, FillMode::kAttributes, kNormalAttribute);
  SetCursor(sys, w.top, w.left);
}

CellKind CellClass(System& sys, int row, int column) {
  host::VideoMemory& video = sys.host.video;
  const host::CursorPosition saved = video.GetCursorPosition();
  column = ClampColumn(column);
  // The row as the video BIOS reads it back, cell by cell, terminated so
  // the bytes form a string.
  std::uint8_t text[kScreenColumns + 1] = {};
  // Reading starts at column 0 because a Shift-JIS trail byte can have the value of a lead byte:
  // in 83h 83h the second is a trail, which only the bytes before it can show.
  for (int c = 0; c <= column; ++c) {
    video.SetCursorPosition(row, c);
    text[c] = video.ReadAtCursor().ch;
  }
  video.SetCursorPosition(saved.row, saved.column);
  switch (ByteClass(sys, text, column)) {
    case ByteKind::kTrail:
      return CellKind::kSecondHalf;
    case ByteKind::kLead:
      return CellKind::kFirstHalf;
    case ByteKind::kSingle:
      break;
  }
  return CellKind::kSingle;
}

std::uint8_t CellAttribute(System& sys) {
  const ScreenCursor c = sys.console.cursor;
  return sys.host.video.At(c.row, c.column).attr;
}

// Steps one column right without looking at the window margins or pending_wrap, so the caller
// limits the run.
void PutRaw(System& sys, std::uint8_t byte) {
  ConsoleState& con = sys.console;
  WriteCell(sys, con.cursor.row, con.cursor.column, byte, con.current_attribute);
  SetCursor(sys, con.cursor.row, con.cursor.column + 1);
}

void ShowCursor(System& sys) {
  sys.host.video.SetCursorShape(kCursorShapeStart, kCursorShapeEnd);
  sys.console.cursor_hidden = false;
}

void HideCursor(System& sys) {
  sys.host.video.SetCursorShape(kCursorOff, 0);
  sys.console.cursor_hidden = true;
}

std::uint8_t ColourAttribute(const System& sys, std::uint8_t colour_code) {
  const int green = (colour_code >> 7) & 1;
  const int red = (colour_code >> 6) & 1;
  const int blue = (colour_code >> 5) & 1;
  // The code holds green, red and blue in bits 7, 6 and 5; the attribute wants blue lowest and red
  // highest. Bit 2 chooses bright text on black or black text on the colour: E1h gives 0Fh, and
  // C5h gives 60h, or E0h with bright_background.
  const int colour = blue | green << 1 | red << 2;
  if ((colour_code & 0x04) == 0) return static_cast<std::uint8_t>(colour + 8);
  int attribute = colour * 16;
  if (sys.startup.bright_background) attribute |= 0x80;
  return static_cast<std::uint8_t>(attribute);
}

void SetColourNumber(System& sys, std::uint8_t number, std::uint8_t flags) {
  const int tens = number / 10;
  const int units = number % 10;
  // The tens digit lands in the colour bits and the units digit from bit 1 up, so units of 2
  // select the background form: 72 gives E4h, then 70h. The mask drops the overflow of tens above
  // 7, so 80 acts as 0.
  int code = (tens * 32 + units * 2) & 0xFF;
  if (flags & 0x02) code |= 0x10;
  if (flags & 0x01) code |= 0x01;
  const std::uint8_t attribute = ColourAttribute(sys, static_cast<std::uint8_t>(code));
  sys.console.current_attribute = attribute;
  sys.console.program_colour = attribute;
}

void EraseRect(System& sys, int top, int bottom, int left, int right) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kScreenRows - 1);
  right = std::min(right, kScreenColumns - 1);
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      WriteCell(sys, row, column, 0, kNormalAttribute);
    }
  }
}

}  // namespace kvt
