// The screen when there is no terminal (tests, scripts): video memory is all
// there is. It can write the screen out as text and counts the beeps.
#pragma once

#include <cstdint>
#include <string>

#include "host/video/cell_glyphs.h"
#include "host/video/renderer.h"
#include "host/video/video_memory.h"

namespace kvt::host {

// The 25 rows as UTF-8 text, each ending in a line feed, trailing blanks
// trimmed. A narrow double-byte glyph is followed by a blank, so text keeps
// its columns as long as the reader counts wide glyphs as two.
std::string DumpScreen(const VideoMemory& video, const CellGlyphs& glyphs);

class HeadlessScreen final : public Renderer {
 public:
  HeadlessScreen(const VideoMemory& video, const CellGlyphs& glyphs)
      : video_(video), glyphs_(glyphs) {}

  std::string Dump() const { return DumpScreen(video_, glyphs_); }
  std::uint64_t beeps() const { return beeps_; }

  void Ring() override { ++beeps_; }
  void Flush() override {}
  void Suspend() override {}
  void Resume() override {}
  void Poll(Nanos) override {}
  void AddWaits(WaitSet&) override {}
  void SetStatusLine(std::string_view) override {}
  void SetNotice(std::string_view) override {}

 private:
  const VideoMemory& video_;
  const CellGlyphs& glyphs_;
  std::uint64_t beeps_ = 0;
};

}  // namespace kvt::host
