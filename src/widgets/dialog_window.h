// The framed window every dialog is drawn with, and the fixed window shapes
// of the menus. A window is a solid border one cell wide in the frame
// colour with the title on its top edge from the left corner, over a blank
// body. Rows and columns count from 1, as the window record keeps them.
//
// A dialog typically runs:
//   SaveScreen(sys);
//   SetWindow(sys, kMessageShape, 42, " Please input the file name");
//   MessageWindow(sys);       // cursor on the first inner cell, body colour
//   ... prints, prompts ...
//   RestoreScreen(sys);
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// A window rectangle including its frame, inclusive, counted from 1.
struct WindowShape {
  std::uint8_t top;
  std::uint8_t left;
  std::uint8_t bottom;
  std::uint8_t right;
};

// Yes/no questions and two-item choices.
inline constexpr WindowShape kQuestionShape{1, 1, 4, 40};
// The second question of a two-step choice (hard flow, parity sense).
inline constexpr WindowShape kSecondQuestionShape{8, 3, 11, 42};
// One-line messages and the file-name prompts.
inline constexpr WindowShape kMessageShape{1, 1, 3, 60};
// The help screen and the file operation errors.
inline constexpr WindowShape kFullScreenShape{1, 1, 24, 80};
// The program reading window.
inline constexpr WindowShape kLoaderShape{3, 5, 15, 64};
// The "RS-232C Setting" window.
inline constexpr WindowShape kSettingsShape{10, 30, 18, 69};
// The baud rate list.
inline constexpr WindowShape kListShape{1, 1, 11, 40};
// The XMODEM/YMODEM type list.
inline constexpr WindowShape kTransferTypeShape{1, 1, 7, 40};
// The text upload's title bar and hint bar.
inline constexpr WindowShape kTitleBarShape{1, 1, 1, 80};
inline constexpr WindowShape kHintBarShape{24, 1, 24, 80};
// The DOS menu.
inline constexpr WindowShape kDosShape{1, 1, 7, 42};

// Colour numbers of the dialogs (tens digit the colour, units 2 reverse).
inline constexpr std::uint8_t kQuestionFrameColour = 42;  // black on green
inline constexpr std::uint8_t kWindowBodyColour = 70;     // bright white
// The highlight bar of the choice lists.
inline constexpr std::uint8_t kHighlightColourCode = 0xC5;  // black on yellow

// Sets the rectangle, frame colour, title and body colour of the window
// record and clears its header and items; the list fields are left alone.
void SetWindow(System& sys, WindowShape shape, std::uint8_t frame_colour, const char* title,
               std::uint8_t body_colour = kWindowBodyColour);

// Draws the frame, the blank body and the title of the window record. The
// cursor is hidden while it draws and shown again if it was shown.
void DrawWindow(System& sys);
// DrawWindow, then the body colour is selected and the cursor put on the
// first inner row and column.
void MessageWindow(System& sys);

// Cursor to (row, column) of the screen, counted from 1.
void SetCursorFrom1(System& sys, int row, int column);

}  // namespace kvt
