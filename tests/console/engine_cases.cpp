/*
 * Runs tables of engine cases: each case gets a fresh bench, its setup, its input, and then the
 * checks. Window and At serve the setups.
 */
#include "console/engine_cases.h"

#include <gtest/gtest.h>

#include "console/screen.h"

namespace kvt::testing {

std::string Repeat(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

// Bottom and right are inclusive. The cursor stays where it was, even outside the new window.
void Window(ConsoleBench& b, int top, int bottom, int left, int right) {
  b.sys.console.active_window =
      WindowRect{static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(bottom),
                 static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(right)};
}

void RunCases(const std::vector<EngineCase>& cases) {
  for (const EngineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleBench b;
    if (c.setup) c.setup(b);
    b.Feed(c.input);
    for (const Cells& cells : c.cells) {
      // The length of the text decides how many cells are read, so zero cells need a counted
      // std::string; a literal would end at its first zero.
      EXPECT_EQ(b.Text(cells.row, cells.column, static_cast<int>(cells.text.size())), cells.text)
          << "at " << cells.row << "," << cells.column;
      if (cells.attr >= 0) {
        for (std::size_t i = 0; i < cells.text.size(); ++i) {
          EXPECT_EQ(b.video.At(cells.row, cells.column + static_cast<int>(i)).attr, cells.attr)
              << "attribute at " << cells.row << "," << cells.column + i;
        }
      }
    }
    const ConsoleState& con = b.sys.console;
    EXPECT_EQ(con.cursor.row, c.cursor_row);
    EXPECT_EQ(con.cursor.column, c.cursor_column);
    EXPECT_EQ(b.video.GetCursorPosition().row, c.cursor_row) << "hardware cursor";
    EXPECT_EQ(b.video.GetCursorPosition().column, c.cursor_column) << "hardware cursor";
    EXPECT_EQ(con.pending_wrap, c.pending_wrap);
    EXPECT_EQ(con.kanji_mode, c.kanji_mode);
    EXPECT_EQ(con.current_attribute, c.attribute);
    // An input has to finish its last sequence and double-byte character, or the case fails here.
    EXPECT_EQ(con.escape_count, 0) << "a sequence is still open";
    EXPECT_EQ(con.pending_lead, 0) << "a lead byte is still pending";
  }
}

void At(ConsoleBench& b, int row, int column) {
  SetCursor(b.sys, row, column);
}

}  // namespace kvt::testing
