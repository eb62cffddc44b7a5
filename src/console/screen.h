// The screen primitives beneath the terminal output engine and the menus:
// the remembered cursor, the active window in which text is written and
// scrolled, rectangle fills, one-line scrolls, cells read back, the cursor
// shape and the colour codes. Rows and columns count from 0. The screen is
// reached through the video BIOS of the host (Host::video).
#pragma once

#include <cstdint>

#include "console/console_state.h"

namespace kvt {

struct System;

// Colour codes: bit 7 green, 6 red, 5 blue, 4 vertical line, 3 underline,
// 2 reverse, 1 blink, 0 visible. Only the colours and reverse show.
inline constexpr std::uint8_t kNormalColourCode = 0xE1;  // white, visible
inline constexpr std::uint8_t kNormalAttribute = 0x0F;   // its attribute
inline constexpr std::uint8_t kScrolledAttribute = 0x07;

ScreenCursor GetCursor(System& sys);
// Moves the hardware cursor and remembers the position. Positions outside
// the screen are clamped onto it, as the video BIOS clamps them.
inline void SetCursor(System& sys, int row, int column);

enum class FillMode : std::uint8_t { kCharacters, kAttributes };
// Sets the character or the attribute of every cell of the rectangle. The
// remembered cursor is unchanged; the hardware cursor ends on the last cell.
void FillRect(System& sys, int top, int bottom, int left, int right, FillMode mode,
              std::uint8_t value);

// Scroll the active window by one line; the new line is blank with
// attribute 07h. The cursor goes to the left of the new line.
void ScrollWindowUp(System& sys);
void ScrollWindowDown(System& sys);
// Character 0 and the normal attribute in every cell of the active window;
// cursor to its top left.
void ClearWindow(System& sys);

enum class CellKind : std::uint8_t { kSingle = 0, kSecondHalf = 1, kFirstHalf = 2 };
// What the cell holds, judged by scanning its row from column 0 with the DOS
// double-byte table. The hardware cursor is put back.
CellKind CellClass(System& sys, int row, int column);
// Attribute of the cell at the remembered cursor.
std::uint8_t CellAttribute(System& sys);

// Writes the byte with the current attribute at the cursor and moves one
// column right: no control codes, margins or wrap. The cursor stops at the
// last column of the screen.
void PutRaw(System& sys, std::uint8_t byte);

void ShowCursor(System& sys);
void HideCursor(System& sys);

// The PC attribute of a colour code.
std::uint8_t ColourAttribute(const System& sys, std::uint8_t colour_code);
// Tens digit the colour (0 black, 1 blue, 2 red, 3 magenta, 4 green, 5 cyan,
// 6 yellow, 7 white), units digit with bit 1 set reverse video. Sets the
// current attribute and the program colour.
void SetColourNumber(System& sys, std::uint8_t number, std::uint8_t flags);

// Engine helpers: one cell written with its attribute, and a rectangle of
// erased cells (character 0, normal attribute). Neither moves a cursor.
inline void WriteCell(System& sys, int row, int column, std::uint8_t ch, std::uint8_t attribute);
void EraseRect(System& sys, int top, int bottom, int left, int right);

}  // namespace kvt

// The two calls the output engine makes for nearly every byte are inline.
#include "system/system.h"

namespace kvt {

inline void SetCursor(System& sys, int row, int column) {
  row = row < 0 ? 0 : (row >= kScreenRows ? kScreenRows - 1 : row);
  column = column < 0 ? 0 : (column >= kScreenColumns ? kScreenColumns - 1 : column);
  sys.console.cursor =
      ScreenCursor{static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)};
  sys.host.video.SetCursorPosition(row, column);
}

inline void WriteCell(System& sys, int row, int column, std::uint8_t ch, std::uint8_t attribute) {
  sys.host.video.Put(row, column, host::Cell{ch, attribute});
}

}  // namespace kvt
