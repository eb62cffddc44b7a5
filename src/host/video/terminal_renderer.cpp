#include "host/video/terminal_renderer.h"

#include <poll.h>

#include <cstdio>
#include <cstring>

namespace kvt::host {

namespace {

constexpr std::uint32_t kAllRows = (1u << VideoMemory::kRows) - 1;
// PC colour bits are blue, green, red from bit 0; ECMA-48 counts red,
// green, blue.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

TerminalRenderer::TerminalRenderer(VideoMemory& video, const CellGlyphs& glyphs, TerminalIo& io,
                                   Clock& clock)
    : video_(video), glyphs_(glyphs), io_(io), clock_(clock) {}

bool TerminalRenderer::Pending() const {
  return !suspended_ &&
         (video_.generation() != drawn_generation_ || size_changed_ || stale_rows_ != 0);
}

void TerminalRenderer::Poll(Nanos now) {
  if (suspended_) return;
  if (io_.ResizeSeen()) size_changed_ = true;
  if (Pending() && (!drawn_once_ || now - last_draw_ >= kFrameInterval)) Draw(now);
}

void TerminalRenderer::AddWaits(WaitSet& set) {
  if (suspended_) return;
  set.Add(io_.resize_fd(), POLLIN);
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
  size_changed_ = true;
  Flush();
}

void TerminalRenderer::Ring() {
  if (suspended_) return;
  Put(io_.strings().bell_sound);
  FlushBuffer();
}

void TerminalRenderer::Invalidate() {
  Put(io_.strings().reset_attributes);
  Put("\x1b[H\x1b[2J", 7);
  attr_ = -1;
  stale_rows_ = kAllRows;
}

void TerminalRenderer::Draw(Nanos now) {
  last_draw_ = now;
  drawn_once_ = true;
  ++frames_;
  if (size_changed_) {
    size_changed_ = false;
    TerminalSize size = io_.Size();
    bool small = size.rows > 0 && size.columns > 0 &&
                 (size.rows < VideoMemory::kRows || size.columns < VideoMemory::kColumns);
    if (small) {
      DrawNotice(size);
      notice_ = true;
    } else {
      // A resized terminal may have moved or dropped what it showed.
      notice_ = false;
      Invalidate();
    }
  }
  if (notice_) {
    drawn_generation_ = video_.generation();
    FlushBuffer();
    return;
  }
  std::uint32_t rows = video_.TakeDirtyRows() | stale_rows_;
  if (rows != 0 && cursor_visible_ != 0) {
    Put(io_.strings().hide_cursor);  // no cursor flicker across the rows
    cursor_visible_ = 0;
  }
  for (int r = 0; r < VideoMemory::kRows; ++r) {
    if (rows & (1u << r)) DrawRow(r);
  }
  stale_rows_ = 0;
  CursorPosition at = video_.GetCursorPosition();
  MoveTo(at.row, at.column);
  int visible = video_.CursorVisible() ? 1 : 0;
  if (visible != cursor_visible_) {
    Put(visible ? io_.strings().show_cursor : io_.strings().hide_cursor);
    cursor_visible_ = visible;
  }
  drawn_generation_ = video_.generation();
  FlushBuffer();
}

void TerminalRenderer::DrawRow(int r) {
  std::array<Cell, VideoMemory::kColumns> cells;
  for (int c = 0; c < VideoMemory::kColumns; ++c) cells[c] = video_.At(r, c);
  RowGlyphs line;
  glyphs_.ConvertRow(cells.data(), line);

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

  MoveTo(r, first);
  for (int c = first; c <= last; ++c) {
    const Glyph* g = line.at[c];
    shown_[r][c] = Shown{g, g != nullptr ? cells[c].attr : std::uint8_t{0}};
    if (g == nullptr) continue;
    SetAttribute(cells[c].attr);
    if (g->cells == 2 && g->width == 1) {
      // Blanks first, the glyph over the left one, then the cursor set
      // where the next cell starts however wide the terminal drew it.
      Put("  ", 2);
      MoveTo(r, c);
      Put(g->utf8.data(), g->size);
      if (c + 2 < VideoMemory::kColumns) MoveTo(r, c + 2);
    } else {
      Put(g->utf8.data(), g->size);
    }
  }
}

void TerminalRenderer::DrawNotice(TerminalSize size) {
  Put(io_.strings().reset_attributes);
  Put("\x1b[H\x1b[2J", 7);
  char text[96];
  int n =
      std::snprintf(text, sizeof text, "kvt needs a terminal of at least %dx%d (this one is %dx%d)",
                    VideoMemory::kColumns, VideoMemory::kRows, size.columns, size.rows);
  if (n > size.columns) n = size.columns;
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
