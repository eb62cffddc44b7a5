// Draws video memory on the user's terminal: the 80x25 cells at the top
// left, every cell at its own column, 16 colours, the cursor where and as
// video memory has it. Only rows that changed are redrawn, and only the
// part of each that differs from what the terminal shows; drawing happens
// at most once per frame interval, when the machine looks at its devices
// or is about to sleep, never per byte written.
//
// Output is ECMA-48 (cursor addressing, SGR with the bright colours 90-97
// and 100-107), which every terminal kvt can run on understands; terminfo
// supplies what differs (alternate screen, cursor visibility, bell). A pair
// of width 1 is drawn over two blanks with the cursor set again after it,
// so the columns hold even where the terminal draws such glyphs wide.
//
// The terminal needs 80 columns and 24 rows. With 24 rows it shows the
// screen's rows 1 to 24 while row 25 is blank, and rows 2 to 25 while row 25
// shows anything or holds the visible cursor. With 26 rows or more, the row
// under the screen is kvt's status line. A notice takes the status line's
// place while it stands; without a status line it covers the last row shown
// of the screen, which is drawn again when the notice goes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/clock/clock.h"
#include "host/video/cell_glyphs.h"
#include "host/video/renderer.h"
#include "host/video/terminal_io.h"
#include "host/video/video_memory.h"

namespace kvt::host {

class TerminalRenderer final : public Renderer {
 public:
  static constexpr Nanos kFrameInterval = 15 * kMilli;

  TerminalRenderer(VideoMemory& video, const CellGlyphs& glyphs, TerminalIo& io, Clock& clock);

  void Poll(Nanos now) override;
  void AddWaits(WaitSet& set) override;
  void Flush() override;
  void Suspend() override;
  void Resume() override;
  void Ring() override;
  void SetStatusLine(std::string_view text) override;
  void SetNotice(std::string_view text) override;
  int StatusColumns() const override { return HasStatusRow() ? columns_ : VideoMemory::kColumns; }
  std::string Dump() const override;

  // Frames drawn, for tests.
  std::uint64_t frames() const { return frames_; }

 private:
  struct Shown {
    const Glyph* glyph = nullptr;  // nullptr: second cell of a pair
    std::uint8_t attr = 0;
  };
  static constexpr int kBufferSize = 16 * 1024;

  bool Pending() const;
  void Draw(Nanos now);
  void TakeSize();
  int ChooseOffset(std::uint32_t dirty_rows);
  bool RowBlank(int row) const;
  int ViewRows() const { return rows_ < VideoMemory::kRows ? rows_ : VideoMemory::kRows; }
  bool HasStatusRow() const { return rows_ > VideoMemory::kRows; }
  int CoveredRow() const;
  void DrawRow(int row);
  void DrawBar();
  void DrawTooSmall();
  void Invalidate();
  void MoveTo(int row, int column);
  void SetAttribute(std::uint8_t attr);
  void Put(const char* data, std::size_t size);
  void Put(const std::string& s) { Put(s.data(), s.size()); }
  void PutNumber(int n);
  void FlushBuffer();

  VideoMemory& video_;  // the renderer takes its dirty bits
  const CellGlyphs& glyphs_;
  TerminalIo& io_;
  Clock& clock_;

  std::array<std::array<Shown, VideoMemory::kColumns>, VideoMemory::kRows> shown_{};
  std::uint32_t stale_rows_ = 0;  // rows whose shown_ cannot be trusted
  std::uint64_t drawn_generation_ = 0;
  int attr_ = -1;            // attribute the terminal has; -1 unknown
  int cursor_visible_ = -1;  // -1 unknown
  bool too_small_ = false;   // the terminal is too small; its notice is up
  bool size_changed_ = true;
  int rows_ = VideoMemory::kRows;  // the terminal's size as last taken
  int columns_ = VideoMemory::kColumns;
  int offset_ = 0;              // screen rows above the view: 1 while rows 2 to 25 show
  bool last_row_blank_ = true;  // row 25 as last looked at
  std::string status_;
  std::string notice_;
  bool bar_stale_ = true;  // the status line or the notice must be drawn again
  std::string bar_;        // the bar as it is put out, kept to spare allocations
  bool suspended_ = false;
  Nanos last_draw_ = 0;
  bool drawn_once_ = false;
  std::uint64_t frames_ = 0;

  std::array<char, kBufferSize> buffer_{};
  std::size_t used_ = 0;
};

}  // namespace kvt::host
