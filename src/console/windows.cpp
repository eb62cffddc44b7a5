/*
 * Keeps up to four sub-windows as bits in open_windows, each with a slot for its rectangle, cursor
 * and attribute. Output sees only active_window, so a switch stores the live cursor and attribute
 * in the old slot and loads the new one. OpenWindow and CloseWindow both rely on SelectWindow for
 * that switch. When the bookkeeping proves inconsistent, all windows are forgotten.
 */
#include "console/windows.h"

#include "console/screen.h"
#include "system/system.h"

namespace kvt {

namespace {

bool IsWindowNumber(std::uint8_t window) {
  return window == 1 || window == 2 || window == 4 || window == 8;
}

int SlotOf(std::uint8_t window) {
  switch (window) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 4:
      return 2;
    default:
      return 3;
  }
}

void ForgetAll(ConsoleState& con) {
  con.open_windows = 0;
  con.current_window = 0;
}

void SetSavedPosition(ConsoleState& con) {
  con.saved_cursor.row = con.cursor.row;
  con.saved_cursor.column = con.cursor.column;
}

}  // namespace

int OpenWindow(System& sys, std::uint8_t window, int top, int bottom, int left, int right,
               bool clear) {
  ConsoleState& con = sys.console;
  // Tested before the number is checked: with window 1 open, number 3 returns 1 and changes
  // nothing; with only window 4 open it returns 2 and forgets them all.
  if ((con.open_windows & window) != 0) return 1;
  if (!IsWindowNumber(window)) {
    ForgetAll(con);
    return 2;
  }
  const WindowRect rect{static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(bottom),
                        static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(right)};
  con.windows[SlotOf(window)] = SubWindow{rect, rect.top, rect.left, con.current_attribute};
  if (con.open_windows == 0) {
    con.active_window = rect;
    SetCursor(sys, rect.top, rect.left);
    SetSavedPosition(con);
    con.open_windows = window;
    con.current_window = window;
  } else {
    // The slot must be filled and the bit set before SelectWindow, which refuses a window that is
    // not open and loads its cursor from the slot.
    con.open_windows |= window;
    SelectWindow(sys, window);
  }
  if (clear) ClearWindow(sys);
  return 0;
}

int SelectWindow(System& sys, std::uint8_t window) {
  ConsoleState& con = sys.console;
  if (!IsWindowNumber(window) || (con.open_windows & window) == 0) return 1;
  if (con.current_window == window) return 1;
  if (!IsWindowNumber(con.current_window)) {
    ForgetAll(con);
    return 2;
  }
  SubWindow& old = con.windows[SlotOf(con.current_window)];
  old.row = con.cursor.row;
  old.column = con.cursor.column;
  old.attribute = con.current_attribute;

  const SubWindow& next = con.windows[SlotOf(window)];
  con.current_attribute = next.attribute;
  con.program_colour = next.attribute;
  con.active_window = next.rect;
  SetCursor(sys, next.row, next.column);
  SetSavedPosition(con);
  con.current_window = window;
  return 0;
}

CloseResult CloseWindow(System& sys, std::uint8_t window) {
  ConsoleState& con = sys.console;
  const bool close_all =
      window == kAllWindows || (IsWindowNumber(window) && con.open_windows == window);
  if (close_all) {
    // Only the active rectangle goes back to the terminal window; the cursor and the attribute
    // stay as they are.
    con.active_window = con.terminal_window;
    ForgetAll(con);
    return CloseResult{0, 0};
  }
  if (!IsWindowNumber(window) || (con.open_windows & window) == 0) {
    return CloseResult{1, con.current_window};
  }
  if (con.current_window == window) {
    int selected = 1;
    // The lowest open number wins: closing 4 while 2 and 8 are open selects 2. The closing
    // window's bit is still set during the switch and is cleared afterwards.
    for (std::uint8_t other : {1, 2, 4, 8}) {
      if (other != window && (con.open_windows & other) != 0) {
        selected = SelectWindow(sys, other);
        break;
      }
    }
    if (selected != 0) {
      ForgetAll(con);
      return CloseResult{2, 0};
    }
  }
  con.open_windows &= static_cast<std::uint8_t>(~window);
  return CloseResult{0, con.current_window};
}

}  // namespace kvt
