/*
 * Turns characters and cursor codes into cell writes and cursor moves, with the margins taken from
 * the active window in sys.console. A byte written in the right margin column leaves the cursor
 * there and sets pending_wrap; the next WriteSingle or Tab clears the flag and goes through
 * NextLine first, unless no_wrap is set. Text that exactly fills the bottom row therefore scrolls
 * nothing until more output comes.
 */
#include "console/output_actions.h"

#include <algorithm>

#include "console/jis.h"
#include "console/screen.h"
#include "system/system.h"

namespace kvt {

namespace {

constexpr int kTabWidth = 8;

// Character 0 in the columns first..last of the row; each cell keeps its
// attribute.
void BlankColumns(System& sys, int row, int first, int last) {
  host::VideoMemory& video = sys.host.video;
  for (int column = first; column <= last; ++column) {
    host::Cell cell = video.At(row, column);
    cell.ch = 0;
    video.Put(row, column, cell);
  }
}

}  // namespace

void NextLine(System& sys) {
  const ConsoleState& con = sys.console;
  if (con.cursor.row < con.active_window.bottom) {
    SetCursor(sys, con.cursor.row + 1, con.active_window.left);
  } else {
    ScrollWindowUp(sys);
  }
}

void LineFeed(System& sys) {
  const ConsoleState& con = sys.console;
  // Copied before the scroll: ScrollWindowUp puts the cursor on the left margin, and con refers to
  // the live state.
  const int column = con.cursor.column;
  if (con.cursor.row < con.active_window.bottom) {
    SetCursor(sys, con.cursor.row + 1, column);
  } else {
    ScrollWindowUp(sys);
    SetCursor(sys, con.active_window.bottom, column);
  }
}

void CarriageReturn(System& sys) {
  SetCursor(sys, sys.console.cursor.row, sys.console.active_window.left);
}

void CursorRight(System& sys) {
  const ConsoleState& con = sys.console;
  if (con.cursor.column < con.active_window.right) {
    SetCursor(sys, con.cursor.row, con.cursor.column + 1);
  } else if (con.no_wrap) {
    SetCursor(sys, con.cursor.row, con.active_window.right);
  } else {
    NextLine(sys);
  }
}

// Moves without erasing. From the left margin it goes to the right margin of the row above; in the
// top left corner it stays put.
void Backspace(System& sys) {
  const ConsoleState& con = sys.console;
  if (con.cursor.column > con.active_window.left) {
    SetCursor(sys, con.cursor.row, con.cursor.column - 1);
  } else if (con.cursor.row > con.active_window.top) {
    SetCursor(sys, con.cursor.row - 1, con.active_window.right);
  }
}

void CursorUpOne(System& sys) {
  const ConsoleState& con = sys.console;
  if (con.cursor.row > con.active_window.top) {
    SetCursor(sys, con.cursor.row - 1, con.cursor.column);
  }
}

void Tab(System& sys) {
  ConsoleState& con = sys.console;
  const WindowRect& w = con.active_window;
  if (con.pending_wrap && !con.no_wrap) {
    con.pending_wrap = false;
    // A cursor that has left the margin since the flag was set needs no wrap; the tab then starts
    // from where it stands.
    if (con.cursor.column == w.right) {
      NextLine(sys);
      // In a window of fewer than nine columns the first stop lies beyond
      // the margin: the cursor waits on the margin, as at any other stop.
      int stop = w.left + kTabWidth;
      if (stop > w.right) {
        con.pending_wrap = true;
        stop = w.right;
      }
      SetCursor(sys, con.cursor.row, stop);
      BlankColumns(sys, con.cursor.row, w.left, stop - 1);
      return;
    }
  }
  const int old_column = con.cursor.column;
  // Stops count from screen column 0, not from the window's left margin: column 10 goes to 16.
  // With a right margin of 79, column 75 gives 80, so the cursor waits at 79.
  int stop = old_column / kTabWidth * kTabWidth + kTabWidth;
  if (stop > w.right) {
    con.pending_wrap = true;
    stop = w.right;
  }
  SetCursor(sys, con.cursor.row, stop);
  BlankColumns(sys, con.cursor.row, old_column, con.cursor.column - 1);
}

void HomeCursor(System& sys) {
  SetCursor(sys, sys.console.active_window.top, sys.console.active_window.left);
}

void WriteSingle(System& sys, std::uint8_t byte) {
  ConsoleState& con = sys.console;
  const WindowRect& w = con.active_window;
  if (con.pending_wrap && !con.no_wrap) {
    con.pending_wrap = false;
    if (con.cursor.column == w.right) NextLine(sys);
  }
  const ScreenCursor at = con.cursor;
  WriteCell(sys, at.row, at.column, byte, con.current_attribute);
  // Under no_wrap the cursor stays on the margin, and each further byte overwrites that cell.
  if (at.column + 1 > w.right) {
    con.pending_wrap = true;
    SetCursor(sys, at.row, w.right);
  } else {
    SetCursor(sys, at.row, at.column + 1);
  }
}

void WritePair(System& sys, std::uint8_t lead, std::uint8_t trail) {
  ConsoleState& con = sys.console;
  const WindowRect& w = con.active_window;
  // A pair never starts in the margin column, wrap or no wrap.
  if (!con.no_wrap) con.pending_wrap = false;
  // Needing two cells, a pair on the margin moves to the next row even under no_wrap, and scrolls
  // at the bottom.
  if (con.cursor.column >= w.right) NextLine(sys);
  const BytePair pair = con.kanji_mode != 0 ? JisToShiftJis(lead, trail) : BytePair{lead, trail};
  const ScreenCursor at = con.cursor;
  WriteCell(sys, at.row, at.column, pair.first, con.current_attribute);
  WriteCell(sys, at.row, at.column + 1, pair.second, con.current_attribute);
  // With a right margin of 79, a pair at 78 fills the row and sets the flag; one at 77 leaves the
  // cursor at 79 with that cell still free.
  if (at.column + 2 > w.right) {
    con.pending_wrap = true;
    SetCursor(sys, at.row, w.right);
  } else {
    SetCursor(sys, at.row, at.column + 2);
  }
}

}  // namespace kvt
