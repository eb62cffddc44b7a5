// The screen when there is no terminal (tests, scripts): video memory is all
// there is, with the notice the system put up. It can write the screen out
// as text and counts the beeps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/video/cell_glyphs.h"
#include "host/video/renderer.h"
#include "host/video/video_memory.h"

namespace kvt::host {

// The 25 rows as UTF-8 text, each ending in a line feed, trailing blanks
// trimmed. A narrow double-byte glyph is followed by a blank, so text keeps
// its columns as long as the reader counts wide glyphs as two. A notice,
// when not empty, stands in row 25's place, cut to the screen's width.
std::string DumpScreen(const VideoMemory& video, const CellGlyphs& glyphs,
                       std::string_view notice = {});

class HeadlessScreen final : public Renderer {
 public:
  HeadlessScreen(const VideoMemory& video, const CellGlyphs& glyphs)
      : video_(video), glyphs_(glyphs) {}

  std::string Dump() const override { return DumpScreen(video_, glyphs_, notice_); }
  std::uint64_t beeps() const { return beeps_; }
  const std::string& status_line() const { return status_; }

  void Ring() override { ++beeps_; }
  void Flush() override {}
  void Suspend() override {}
  void Resume() override {}
  void Poll(Nanos) override {}
  void AddWaits(WaitSet&) override {}
  void SetStatusLine(std::string_view text) override { status_.assign(text); }
  void SetNotice(std::string_view text) override { notice_.assign(text); }

 private:
  const VideoMemory& video_;
  const CellGlyphs& glyphs_;
  std::uint64_t beeps_ = 0;
  std::string status_;  // kept for tests; a dump has no status line
  std::string notice_;
};

}  // namespace kvt::host
