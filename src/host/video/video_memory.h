// The 80x25 text screen of the PC: cells of (character byte, attribute),
// the hardware cursor and its shape, with the video BIOS services the system
// uses (int 10h). Nothing else holds the screen: the system reads cells back
// from here, and the renderers draw what changed, row by row.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace kvt::host {

struct Cell {
  std::uint8_t ch = 0x20;
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct CursorPosition {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
};

class VideoMemory {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  // Characters that Shift-JIS lacks, a code point per cell (0 for none):
  // they travel beside the cells so that a renderer draws them as
  // themselves, while the cells hold a stand-in the system reads like any
  // other character.
  using ForeignPlane = std::array<std::array<char32_t, kColumns>, kRows>;
  // The stand-ins a foreign character's cells hold: one cell, or a pair.
  // 80h shows as the substitute glyph, 81h ACh is the geta mark (〓).
  static constexpr std::uint8_t kNarrowStandIn = 0x80;
  static constexpr std::uint8_t kWideStandIn[2] = {0x81, 0xAC};

  // Direct cell access; positions outside the screen read a blank and are
  // not written. Inline, like the cursor position: the terminal output
  // engine makes these calls for every byte it writes.
  Cell At(int row, int column) const {
    return OnScreen(row, column) ? cells_[row][column] : Cell{};
  }
  void Put(int row, int column, Cell cell) {
    if (!OnScreen(row, column)) return;
    cells_[row][column] = cell;
    // The plane costs nothing until the first foreign character.
    if (foreign_used_) foreign_[row][column] = tag_;
    Touch(row);
  }

  // Until EndForeign, every cell Put writes carries c in the plane: the
  // stand-in cells of one character written through the output engine.
  void BeginForeign(char32_t c) {
    foreign_used_ = true;
    tag_ = c;
  }
  void EndForeign() { tag_ = 0; }
  // The plane's row, or nullptr while no foreign character was written.
  const char32_t* ForeignRow(int row) const {
    return foreign_used_ ? foreign_[row].data() : nullptr;
  }
  // The whole plane, for a saved screen; empty while unused.
  void SaveForeign(ForeignPlane& out) const;
  // Puts the first rows of a saved plane back, once their cells were
  // written back.
  void RestoreForeign(const ForeignPlane& plane, int rows);

  // int 10h 02h and 03h. Positions are clamped to the screen.
  void SetCursorPosition(int row, int column) {
    cursor_.row = static_cast<std::uint8_t>(std::clamp(row, 0, kRows - 1));
    cursor_.column = static_cast<std::uint8_t>(std::clamp(column, 0, kColumns - 1));
    changed_ = true;
  }
  CursorPosition GetCursorPosition() const { return cursor_; }
  // int 10h 01h: scan lines start and end; start bit 20h hides the cursor.
  void SetCursorShape(std::uint8_t start, std::uint8_t end);
  std::uint8_t cursor_start() const { return cursor_start_; }
  std::uint8_t cursor_end() const { return cursor_end_; }
  bool CursorVisible() const { return (cursor_start_ & 0x20) == 0; }

  // int 10h 06h and 07h: scroll the rectangle up or down by lines, filling
  // with blanks of the attribute; lines 0 (or at least the height) clears
  // it. The rectangle is clipped to the screen.
  void ScrollUp(int lines, std::uint8_t attr, int top, int left, int bottom, int right);
  void ScrollDown(int lines, std::uint8_t attr, int top, int left, int bottom, int right);
  // int 10h 08h: the cell at the cursor.
  Cell ReadAtCursor() const { return At(cursor_.row, cursor_.column); }
  // int 10h 09h: count copies of character and attribute from the cursor
  // on, along the row and onto the next rows; the cursor does not move.
  void WriteAtCursor(std::uint8_t ch, std::uint8_t attr, int count = 1);
  // int 10h 0Ah: as 09h, keeping each cell's attribute.
  void WriteCharAtCursor(std::uint8_t ch, int count = 1);

  // Change tracking for renderers: a bit per row changed since the last
  // TakeDirtyRows, and a counter bumped by every change (cursor included).
  std::uint32_t TakeDirtyRows();
  std::uint32_t dirty_rows() const;
  // The counter moves when it is read after a change, so a change costs a
  // plain store and no read-modify-write chain from one byte to the next.
  std::uint64_t generation() const {
    if (changed_) {
      ++generation_;
      changed_ = false;
    }
    return generation_;
  }

 private:
  static bool OnScreen(int row, int column) {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
  }
  void Touch(int row) {
    row_dirty_[row] = true;
    changed_ = true;
  }
  void Scroll(int lines, std::uint8_t attr, int top, int left, int bottom, int right, bool up);

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  ForeignPlane foreign_{};
  bool foreign_used_ = false;
  char32_t tag_ = 0;
  CursorPosition cursor_{};
  std::uint8_t cursor_start_ = 6;
  std::uint8_t cursor_end_ = 7;
  std::array<bool, kRows> row_dirty_ = MakeAllDirty();
  mutable bool changed_ = false;
  mutable std::uint64_t generation_ = 1;

  static constexpr std::array<bool, kRows> MakeAllDirty() {
    std::array<bool, kRows> rows{};
    for (bool& row : rows) row = true;
    return rows;
  }
};

}  // namespace kvt::host
