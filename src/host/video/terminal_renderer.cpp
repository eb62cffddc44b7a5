#include "host/video/terminal_renderer.h"

#include <poll.h>

#include <cstdio>
#include <cstring>

#include "host/video/headless_screen.h"
#include "host/video/status_text.h"

namespace kvt::host {

namespace {

constexpr std::uint32_t kAllRows = (1u << VideoMemory::kRows) - 1;
// PC colour bits are blue, green, red from bit 0; ECMA-48 counts red,
// green, blue.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kLastRow = VideoMemory::kRows - 1;
// The least terminal kvt draws the screen on: 80 columns, 24 rows.
constexpr int kLeastRows = VideoMemory::kRows - 1;
constexpr char kStatusAttribute[] = "\x1b[0;7m";    // reverse video
constexpr char kNoticeAttribute[] = "\x1b[0;1;7m";  // bold reverse video

constexpr std::uint32_t Bit(int row) {
  return 1u << row;
}

}  // namespace

TerminalRenderer::TerminalRenderer(VideoMemory& video, const CellGlyphs& glyphs, TerminalIo& io,
                                   Clock& clock)
    : video_(video), glyphs_(glyphs), io_(io), clock_(clock) {}

bool TerminalRenderer::Pending() const {
  if (suspended_) return false;
  if (size_changed_) return true;
  // While the terminal is too small, only a new size changes what it shows.
  return !too_small_ &&
         (video_.generation() != drawn_generation_ || stale_rows_ != 0 || bar_stale_);
}

void TerminalRenderer::Poll(Nanos now) {
  if (suspended_) return;
  if (io_.RedrawDue()) size_changed_ = true;
  if (Pending() && (!drawn_once_ || now - last_draw_ >= kFrameInterval)) Draw(now);
}

void TerminalRenderer::AddWaits(WaitSet& set) {
  if (suspended_) return;
  set.Add(io_.redraw_fd(), POLLIN);
  if (!Pending()) return;
  // What the system showed before it waits is on the screen during the
  // wait: now, or when the frame interval is up.
  Nanos now = clock_.Now();
  if (!drawn_once_ || now - last_draw_ >= kFrameInterval) {
    Draw(now);
  } else {
    set.WakeAt(last_draw_ + kFrameInterval);
  }
}

void TerminalRenderer::Flush() {
  if (Pending()) Draw(clock_.Now());
}

void TerminalRenderer::Suspend() {
  if (suspended_) return;
  Flush();
  io_.Suspend();
  suspended_ = true;
}

void TerminalRenderer::Resume() {
  if (!suspended_) return;
  io_.Resume();
  suspended_ = false;
  // The child may have resized, cleared, or shown or hidden the cursor:
  // nothing the terminal shows is known any more.
  size_changed_ = true;
  cursor_visible_ = -1;
  Flush();
}

void TerminalRenderer::Ring() {
  if (suspended_) return;
  Put(io_.strings().bell_sound);
  FlushBuffer();
}

void TerminalRenderer::SetStatusLine(std::string_view text) {
  if (text == status_) return;
  status_.assign(text);
  if (notice_.empty()) bar_stale_ = true;
}

void TerminalRenderer::SetNotice(std::string_view text) {
  if (text == notice_) return;
  // The row the notice covered shows the screen again.
  int covered = CoveredRow();
  if (text.empty() && covered >= 0) stale_rows_ |= Bit(covered);
  notice_.assign(text);
  bar_stale_ = true;
}

std::string TerminalRenderer::Dump() const {
  return DumpScreen(video_, glyphs_, notice_);
}

void TerminalRenderer::Invalidate() {
  Put(io_.strings().reset_attributes);
  Put("\x1b[H\x1b[2J", 7);
  attr_ = -1;
  stale_rows_ = kAllRows;
  bar_stale_ = true;
}

void TerminalRenderer::TakeSize() {
  size_changed_ = false;
  TerminalSize size = io_.Size();
  // An unknown size is taken as the screen's own.
  rows_ = size.rows > 0 ? size.rows : VideoMemory::kRows;
  columns_ = size.columns > 0 ? size.columns : VideoMemory::kColumns;
  too_small_ = rows_ < kLeastRows || columns_ < VideoMemory::kColumns;
  if (too_small_) {
    DrawTooSmall();
  } else {
    // A resized terminal may have moved or dropped what it showed.
    Invalidate();
  }
}

bool TerminalRenderer::RowBlank(int row) const {
  for (int c = 0; c < VideoMemory::kColumns; ++c) {
    Cell cell = video_.At(row, c);
    // A blank or byte 0 on the black background shows nothing.
    if ((cell.ch != ' ' && cell.ch != 0) || (cell.attr & 0xF0) != 0) return false;
  }
  return true;
}

int TerminalRenderer::ChooseOffset(std::uint32_t dirty_rows) {
  if (rows_ >= VideoMemory::kRows) return 0;
  if (dirty_rows & Bit(kLastRow)) last_row_blank_ = RowBlank(kLastRow);
  bool cursor_there = video_.CursorVisible() && video_.GetCursorPosition().row == kLastRow;
  return last_row_blank_ && !cursor_there ? 0 : 1;
}

// The screen row the notice covers, or -1: with no status line, the last
// row in view.
int TerminalRenderer::CoveredRow() const {
  if (notice_.empty() || HasStatusRow() || too_small_) return -1;
  return ViewRows() - 1 + offset_;
}

void TerminalRenderer::Draw(Nanos now) {
  last_draw_ = now;
  drawn_once_ = true;
  ++frames_;
  if (size_changed_) TakeSize();
  if (too_small_) {
    drawn_generation_ = video_.generation();
    FlushBuffer();
    return;
  }
  std::uint32_t rows = video_.TakeDirtyRows() | stale_rows_;
  int offset = ChooseOffset(rows);
  if (offset != offset_) {
    // Every row shown moves up or down one: all of them are drawn again.
    offset_ = offset;
    stale_rows_ = kAllRows;
    rows = kAllRows;
  }
  if ((rows != 0 || bar_stale_) && cursor_visible_ != 0) {
    Put(io_.strings().hide_cursor);  // no cursor flicker across the rows
    cursor_visible_ = 0;
  }
  // Rows out of view, and the one under a notice, are drawn whole once they
  // show again.
  int covered = CoveredRow();
  for (int r = offset_; r < offset_ + ViewRows(); ++r) {
    if ((rows & Bit(r)) && r != covered) DrawRow(r);
  }
  stale_rows_ = 0;
  if (bar_stale_) DrawBar();
  CursorPosition at = video_.GetCursorPosition();
  int row = at.row - offset_;
  bool in_view = row >= 0 && row < ViewRows();
  if (in_view) MoveTo(row, at.column);
  int visible = video_.CursorVisible() && in_view ? 1 : 0;
  if (visible != cursor_visible_) {
    Put(visible ? io_.strings().show_cursor : io_.strings().hide_cursor);
    cursor_visible_ = visible;
  }
  drawn_generation_ = video_.generation();
  FlushBuffer();
}

// The status line in the row under the screen, with the notice in its
// place while one stands; without that row, the notice alone over the last
// row in view.
void TerminalRenderer::DrawBar() {
  bar_stale_ = false;
  const bool notice = !notice_.empty();
  int row = VideoMemory::kRows;
  int width = columns_;
  if (!HasStatusRow()) {
    if (!notice) return;
    row = ViewRows() - 1;
    width = VideoMemory::kColumns;
  }
  MoveTo(row, 0);
  attr_ = -1;
  if (!notice && status_.empty()) {
    // No status yet: the row stays as blank as the terminal's own.
    Put(io_.strings().reset_attributes);
    Put("\x1b[K", 3);
    return;
  }
  bar_.clear();
  bar_ += notice ? kNoticeAttribute : kStatusAttribute;
  AppendFitted(bar_, notice ? notice_ : status_, width, true);
  bar_ += io_.strings().reset_attributes;
  Put(bar_);
}

void TerminalRenderer::DrawRow(int r) {
  std::array<Cell, VideoMemory::kColumns> cells;
  for (int c = 0; c < VideoMemory::kColumns; ++c) cells[c] = video_.At(r, c);
  RowGlyphs line;
  glyphs_.ConvertRow(cells.data(), video_.ForeignRow(r), line);

  bool stale = (stale_rows_ & (1u << r)) != 0;
  int first = -1;
  int last = -1;
  for (int c = 0; c < VideoMemory::kColumns; ++c) {
    const Glyph* g = line.at[c];
    Shown now{g, g != nullptr ? cells[c].attr : std::uint8_t{0}};
    const Shown& before = shown_[r][c];
    if (stale || now.glyph != before.glyph || now.attr != before.attr) {
      if (first < 0) first = c;
      last = c;
    }
  }
  if (first < 0) return;
  // Whole glyphs only: a pair is drawn from its first cell, with both.
  if (line.at[first] == nullptr) --first;
  if (line.at[last] != nullptr && line.at[last]->cells == 2) ++last;

  const int at = r - offset_;  // the terminal's row
  MoveTo(at, first);
  for (int c = first; c <= last; ++c) {
    const Glyph* g = line.at[c];
    shown_[r][c] = Shown{g, g != nullptr ? cells[c].attr : std::uint8_t{0}};
    if (g == nullptr) continue;
    SetAttribute(cells[c].attr);
    if (g->cells == 2 && g->width == 1) {
      // Blanks first, the glyph over the left one, then the cursor set
      // where the next cell starts however wide the terminal drew it.
      Put("  ", 2);
      MoveTo(at, c);
      Put(g->utf8.data(), g->size);
      if (c + 2 < VideoMemory::kColumns) MoveTo(at, c + 2);
    } else {
      Put(g->utf8.data(), g->size);
    }
  }
}

void TerminalRenderer::DrawTooSmall() {
  Put(io_.strings().reset_attributes);
  Put("\x1b[H\x1b[2J", 7);
  char text[96];
  int n =
      std::snprintf(text, sizeof text, "kvt needs a terminal of at least %dx%d (this one is %dx%d)",
                    VideoMemory::kColumns, kLeastRows, columns_, rows_);
  if (n > columns_) n = columns_;
  if (n > 0) Put(text, static_cast<std::size_t>(n));
  Put(io_.strings().hide_cursor);
  cursor_visible_ = 0;
  attr_ = -1;
  stale_rows_ = kAllRows;
}

void TerminalRenderer::MoveTo(int row, int column) {
  Put("\x1b[", 2);
  PutNumber(row + 1);
  Put(";", 1);
  PutNumber(column + 1);
  Put("H", 1);
}

void TerminalRenderer::SetAttribute(std::uint8_t attr) {
  if (attr == attr_) return;
  attr_ = attr;
  if (io_.strings().colours == 0) {
    // Monochrome: reverse video where the background is the brighter.
    bool reverse = ((attr >> 4) & 0x07) > (attr & 0x07);
    Put(reverse ? "\x1b[0;7m" : "\x1b[0m", reverse ? 6 : 4);
    return;
  }
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x0F;  // bit 7: the bright background
  Put("\x1b[", 2);
  PutNumber((fg & 8 ? 90 : 30) + kPcToAnsi[fg & 7]);
  Put(";", 1);
  PutNumber((bg & 8 ? 100 : 40) + kPcToAnsi[bg & 7]);
  Put("m", 1);
}

void TerminalRenderer::PutNumber(int n) {
  char digits[12];
  int i = 0;
  do {
    digits[i++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && i < 11);
  char out[12];
  for (int k = 0; k < i; ++k) out[k] = digits[i - 1 - k];
  Put(out, static_cast<std::size_t>(i));
}

void TerminalRenderer::Put(const char* data, std::size_t size) {
  if (used_ + size > buffer_.size()) FlushBuffer();
  if (size > buffer_.size()) {
    io_.Write(data, size);
    return;
  }
  std::memcpy(buffer_.data() + used_, data, size);
  used_ += size;
}

void TerminalRenderer::FlushBuffer() {
  if (used_ == 0) return;
  io_.Write(buffer_.data(), used_);
  used_ = 0;
}

}  // namespace kvt::host
