#include "host/video/video_memory.h"

#include <algorithm>

namespace kvt::host {

namespace {
bool OnScreen(int row, int column) {
  return row >= 0 && row < VideoMemory::kRows && column >= 0 && column < VideoMemory::kColumns;
}
}  // namespace

Cell VideoMemory::At(int row, int column) const {
  return OnScreen(row, column) ? cells_[row][column] : Cell{};
}

void VideoMemory::Put(int row, int column, Cell cell) {
  if (!OnScreen(row, column)) return;
  cells_[row][column] = cell;
  Touch(row);
}

void VideoMemory::SetCursorPosition(int row, int column) {
  cursor_.row = static_cast<std::uint8_t>(std::clamp(row, 0, kRows - 1));
  cursor_.column = static_cast<std::uint8_t>(std::clamp(column, 0, kColumns - 1));
  ++generation_;
}

void VideoMemory::SetCursorShape(std::uint8_t start, std::uint8_t end) {
  cursor_start_ = start;
  cursor_end_ = end;
  ++generation_;
}

void VideoMemory::Scroll(int lines, std::uint8_t attr, int top, int left, int bottom, int right,
                         bool up) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kColumns - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  const Cell blank{0x20, attr};
  for (int i = 0; i < height; ++i) {
    int row = up ? top + i : bottom - i;
    int from = up ? row + lines : row - lines;
    bool inside = up ? from <= bottom : from >= top;
    for (int c = left; c <= right; ++c) cells_[row][c] = inside ? cells_[from][c] : blank;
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
  for (int i = 0; i < count && pos < kRows * kColumns; ++i, ++pos) {
    cells_[pos / kColumns][pos % kColumns] = Cell{ch, attr};
    Touch(pos / kColumns);
  }
}

void VideoMemory::WriteCharAtCursor(std::uint8_t ch, int count) {
  int pos = cursor_.row * kColumns + cursor_.column;
  for (int i = 0; i < count && pos < kRows * kColumns; ++i, ++pos) {
    cells_[pos / kColumns][pos % kColumns].ch = ch;
    Touch(pos / kColumns);
  }
}

std::uint32_t VideoMemory::TakeDirtyRows() {
  std::uint32_t d = dirty_;
  dirty_ = 0;
  return d;
}

}  // namespace kvt::host
