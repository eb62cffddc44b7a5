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
#pragma once

#include <array>
#include <cstdint>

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
  void SetStatusLine(std::string_view) override {}
  void SetNotice(std::string_view) override {}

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
  void DrawRow(int row);
  void DrawNotice(TerminalSize size);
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
  bool notice_ = false;      // the terminal is too small; the notice is up
  bool size_changed_ = true;
  bool suspended_ = false;
  Nanos last_draw_ = 0;
  bool drawn_once_ = false;
  std::uint64_t frames_ = 0;

  std::array<char, kBufferSize> buffer_{};
  std::size_t used_ = 0;
};

}  // namespace kvt::host
