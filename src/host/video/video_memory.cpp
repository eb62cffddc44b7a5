/*
 * Changes the screen's cells in bulk and reports which rows changed. Scrolls and cursor writes
 * edit the cells directly and, once the foreign plane is in use, edit it in step, so that no code
 * point stays behind under a cell that now holds something else. Each row written is marked
 * through Touch, which also arms the generation counter. A renderer compares generations to learn
 * that something changed, then collects and clears the row bits with TakeDirtyRows.
 */
#include "host/video/video_memory.h"

#include <algorithm>
#include <cstring>

namespace kvt::host {

// Marks no row dirty: a new shape moves only the generation, as no cell changes.
void VideoMemory::SetCursorShape(std::uint8_t start, std::uint8_t end) {
  cursor_start_ = start;
  cursor_end_ = end;
  changed_ = true;
}

void VideoMemory::Scroll(int lines, std::uint8_t attr, int top, int left, int bottom, int right,
                         bool up) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kColumns - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  // Zero, negative or oversized counts become the full height, which skips the block move below
  // and blanks every row in the loop.
  if (lines <= 0 || lines > height) lines = height;
  const Cell blank{0x20, attr};
  const int width = right - left + 1;
  // The terminal scrolls on nearly every line it receives: full-width rows
  // move as one block, narrower ones with one copy per row segment.
  if (width == kColumns && lines < height) {
    const int kept = height - lines;
    Cell* to = &cells_[up ? top : top + lines][0];
    const Cell* from = &cells_[up ? top + lines : top][0];
    // Source and destination overlap when fewer lines scroll than are kept, hence memmove.
    // Scrolling rows 0 to 24 up by 1 keeps 24 rows and blanks row 24.
    std::memmove(to, from, sizeof(Cell) * kColumns * static_cast<std::size_t>(kept));
    const int first_blank = up ? bottom - lines + 1 : top;
    std::fill_n(&cells_[first_blank][0], kColumns * lines, blank);
    if (foreign_used_) {
      std::memmove(&foreign_[up ? top : top + lines][0], &foreign_[up ? top + lines : top][0],
                   sizeof(char32_t) * kColumns * static_cast<std::size_t>(kept));
      std::fill_n(&foreign_[first_blank][0], kColumns * lines, char32_t{0});
    }
    for (int row = top; row <= bottom; ++row) Touch(row);
    return;
  }
  for (int i = 0; i < height; ++i) {
    // Rows are visited so that each source is read before it is overwritten: top down when
    // scrolling up, bottom up when scrolling down.
    int row = up ? top + i : bottom - i;
    int from = up ? row + lines : row - lines;
    bool inside = up ? from <= bottom : from >= top;
    Cell* to = &cells_[row][left];
    if (inside) {
      std::copy_n(&cells_[from][left], width, to);
      if (foreign_used_) std::copy_n(&foreign_[from][left], width, &foreign_[row][left]);
    } else {
      std::fill_n(to, width, blank);
      if (foreign_used_) std::fill_n(&foreign_[row][left], width, char32_t{0});
    }
    Touch(row);
  }
}

void VideoMemory::ScrollUp(int lines, std::uint8_t attr, int top, int left, int bottom, int right) {
  Scroll(lines, attr, top, left, bottom, right, true);
}

void VideoMemory::ScrollDown(int lines, std::uint8_t attr, int top, int left, int bottom,
                             int right) {
  Scroll(lines, attr, top, left, bottom, right, false);
}

void VideoMemory::WriteAtCursor(std::uint8_t ch, std::uint8_t attr, int count) {
  int pos = cursor_.row * kColumns + cursor_.column;
  // Stops at the screen's end without wrapping or scrolling: from row 24, column 78, a count of 5
  // writes positions 1998 and 1999 only.
  for (int i = 0; i < count && pos < kRows * kColumns; ++i, ++pos) {
    cells_[pos / kColumns][pos % kColumns] = Cell{ch, attr};
    if (foreign_used_) foreign_[pos / kColumns][pos % kColumns] = 0;
    Touch(pos / kColumns);
  }
}

void VideoMemory::WriteCharAtCursor(std::uint8_t ch, int count) {
  int pos = cursor_.row * kColumns + cursor_.column;
  for (int i = 0; i < count && pos < kRows * kColumns; ++i, ++pos) {
    cells_[pos / kColumns][pos % kColumns].ch = ch;
    if (foreign_used_) foreign_[pos / kColumns][pos % kColumns] = 0;
    Touch(pos / kColumns);
  }
}

void VideoMemory::SaveForeign(ForeignPlane& out) const {
  if (foreign_used_) {
    out = foreign_;
  } else {
    for (auto& row : out) row.fill(0);
  }
}

void VideoMemory::RestoreForeign(const ForeignPlane& plane, int rows) {
  rows = std::clamp(rows, 0, kRows);
  if (!foreign_used_) {
    bool any = false;
    for (int row = 0; row < rows; ++row) {
      for (char32_t c : plane[row]) any = any || c != 0;
    }
    // An all-zero plane leaves an unused one unused; one already in use is still overwritten, so
    // that old code points go.
    if (!any) return;
    foreign_used_ = true;
  }
  std::copy_n(plane.begin(), rows, foreign_.begin());
  for (int row = 0; row < rows; ++row) Touch(row);
}

std::uint32_t VideoMemory::dirty_rows() const {
  std::uint32_t rows = 0;
  for (int row = 0; row < kRows; ++row) {
    if (row_dirty_[row]) rows |= 1u << row;
  }
  return rows;
}

std::uint32_t VideoMemory::TakeDirtyRows() {
  std::uint32_t rows = dirty_rows();
  row_dirty_.fill(false);
  return rows;
}

}  // namespace kvt::host
