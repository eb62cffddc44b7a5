/*
 * Fills the shared window record and paints a window from it. SetWindow only stores values, and
 * the drawing functions read them back, so it comes first. The record counts from 1 and SetCursor
 * from 0, so coordinates are converted here.
 */
#include "widgets/dialog_window.h"

#include "console/screen.h"
#include "console/terminal_output.h"
#include "system/system.h"

namespace kvt {

void SetWindow(System& sys, WindowShape shape, std::uint8_t frame_colour, const char* title,
               std::uint8_t body_colour) {
  WindowRecord& w = sys.dialog.window;
  w.top = shape.top;
  w.left = shape.left;
  w.bottom = shape.bottom;
  w.right = shape.right;
  w.frame_colour = frame_colour;
  w.title = title;
  w.body_colour = body_colour;
  w.header = nullptr;
  w.items = nullptr;
  w.item_count = 0;
}

void SetCursorFrom1(System& sys, int row, int column) {
  SetCursor(sys, row - 1, column - 1);
}

void DrawWindow(System& sys) {
  const WindowRecord& w = sys.dialog.window;
  const bool was_hidden = sys.console.cursor_hidden;
  HideCursor(sys);
  // Selecting the colour number turns it into an attribute, which is read back for the border
  // fills.
  SetColourNumber(sys, w.frame_colour, 1);
  const std::uint8_t frame = sys.console.current_attribute;
  const int top = w.top - 1, left = w.left - 1, bottom = w.bottom - 1, right = w.right - 1;

  FillRect(sys, top, bottom, left, right, FillMode::kCharacters, ' ');
  FillRect(sys, top, bottom, left, right, FillMode::kAttributes, kNormalAttribute);
  // The body fill covered the whole rectangle, so the edges are coloured after it: shape 1, 1, 3,
  // 60 gives rows 0 and 2, columns 0 and 59.
  FillRect(sys, top, top, left, right, FillMode::kAttributes, frame);
  FillRect(sys, top, bottom, right, right, FillMode::kAttributes, frame);
  FillRect(sys, bottom, bottom, left, right, FillMode::kAttributes, frame);
  FillRect(sys, top, bottom, left, left, FillMode::kAttributes, frame);

  SetCursor(sys, top, left);
  if (w.title != nullptr) PrintString(sys, reinterpret_cast<const std::uint8_t*>(w.title));
  if (!was_hidden) ShowCursor(sys);
}

void MessageWindow(System& sys) {
  DrawWindow(sys);
  const WindowRecord& w = sys.dialog.window;
  // Must follow DrawWindow, which selects the frame colour.
  SetColourNumber(sys, w.body_colour, 1);
  SetCursorFrom1(sys, w.top + 1, w.left + 1);
}

}  // namespace kvt
