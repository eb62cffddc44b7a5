// The plane of characters Shift-JIS lacks beside the video cells: written
// with the stand-in cells of one character, cleared by every other write,
// moved by scrolls, and drawn by the renderer as the characters themselves.
#include <gtest/gtest.h>

#include <string>

#include "host/shift_jis_tables.h"
#include "host/video/headless_screen.h"
#include "host/video/recording_terminal.h"
#include "host/video/terminal_renderer.h"
#include "host/video/video_memory.h"

namespace kvt::host {
namespace {

// PutForeign does not work out a character's width; its caller passes it, so é goes in as one cell
// and 😀 as two.
constexpr char32_t kEAcute = 0xE9;
constexpr char32_t kGrinning = 0x1F600;

// The character's stand-ins at (row, column), as the output engine writes
// them between BeginForeign and EndForeign.
void PutForeign(VideoMemory& video, int row, int column, char32_t c, bool wide) {
  video.BeginForeign(c);
  if (wide) {
    // A wide character fills column and column + 1, so on the 80-column screen column may be at
    // most 78.
    video.Put(row, column, Cell{VideoMemory::kWideStandIn[0], 0x07});
    video.Put(row, column + 1, Cell{VideoMemory::kWideStandIn[1], 0x07});
  } else {
    video.Put(row, column, Cell{VideoMemory::kNarrowStandIn, 0x07});
  }
  video.EndForeign();
}

// Finds the row by skipping one newline per row above it, so row 2 starts after the second
// newline. The row must exist in the dump: a failed find gives npos, and npos + 1 wraps to 0, back
// at the first row.
std::string Row(const VideoMemory& video, int row) {
  const std::string dump = DumpScreen(video, testing::SharedGlyphs());
  std::size_t at = 0;
  for (int r = 0; r < row; ++r) at = dump.find('\n', at) + 1;
  return dump.substr(at, dump.find('\n', at) - at);
}

TEST(ForeignPlaneTest, UnusedPlaneIsNotThere) {
  VideoMemory video;
  video.Put(0, 0, Cell{VideoMemory::kNarrowStandIn, 0x07});
  EXPECT_EQ(video.ForeignRow(0), nullptr);
  EXPECT_EQ(Row(video, 0), "␦");
}

TEST(ForeignPlaneTest, WritesScrollsAndClearsKeepThePlaneWithItsCells) {
  struct Case {
    const char* name;
    void (*change)(VideoMemory&);
    int row;
    const char* shown;
  };
  // Each case starts from a, é, 😀 and b in columns 0 to 4 of row 3. Scrolling up by 1 takes them
  // to row 2, down by 2 to row 5; the narrow window's columns 0 to 10 hold them all.
  const Case cases[] = {
      {.name = "as written", .change = [](VideoMemory&) {}, .row = 3, .shown = "aé😀b"},
      {.name = "a cell written over it loses it",
       .change =
           [](VideoMemory& v) {
             // The byte and attribute equal those already there, so only the plane can make the
             // difference shown.
             v.Put(3, 1, Cell{VideoMemory::kNarrowStandIn, 0x07});
           },
       .row = 3,
       .shown = "a␦😀b"},
      {.name = "half of a wide one written over leaves Shift-JIS's halves",
       .change =
           [](VideoMemory& v) {
             // Column 2 is the left half of 😀; the right half in column 3 loses the character too
             // and shows as a lone byte.
             v.Put(3, 2, Cell{'z', 0x07});
           },
       .row = 3,
       .shown = "aézｬb"},
      {.name = "a full-width scroll moves it",
       .change = [](VideoMemory& v) { v.ScrollUp(1, 0x07, 0, 0, 24, 79); },
       .row = 2,
       .shown = "aé😀b"},
      {.name = "a narrow window's scroll moves it",
       .change = [](VideoMemory& v) { v.ScrollDown(2, 0x07, 0, 0, 24, 10); },
       .row = 5,
       .shown = "aé😀b"},
      {.name = "the row scrolled away has none",
       .change = [](VideoMemory& v) { v.ScrollDown(2, 0x07, 0, 0, 24, 10); },
       .row = 3,
       .shown = ""},
      {.name = "a BIOS write clears it",
       .change =
           [](VideoMemory& v) {
             v.SetCursorPosition(3, 1);
             v.WriteCharAtCursor(VideoMemory::kNarrowStandIn, 1);
           },
       .row = 3,
       .shown = "a␦😀b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoMemory video;
    video.Put(3, 0, Cell{'a', 0x07});
    PutForeign(video, 3, 1, kEAcute, false);
    PutForeign(video, 3, 2, kGrinning, true);
    video.Put(3, 4, Cell{'b', 0x07});
    c.change(video);
    EXPECT_EQ(Row(video, c.row), c.shown);
  }
}

TEST(ForeignPlaneTest, ASavedPlaneComesBackOverItsRows) {
  VideoMemory video;
  PutForeign(video, 0, 0, kEAcute, false);
  PutForeign(video, 24, 0, kEAcute, false);
  VideoMemory::ForeignPlane saved{};
  video.SaveForeign(saved);
  // These writes leave the cells as they were and clear only the plane, so an é seen later comes
  // from the restore.
  video.Put(0, 0, Cell{VideoMemory::kNarrowStandIn, 0x07});
  video.Put(24, 0, Cell{VideoMemory::kNarrowStandIn, 0x07});
  // 24 counts rows from the top: rows 0 to 23 come back, row 24 does not.
  video.RestoreForeign(saved, 24);
  EXPECT_EQ(Row(video, 0), "é");
  EXPECT_EQ(Row(video, 24), "␦");  // not one of the rows put back
}

TEST(ForeignPlaneTest, TheRendererDrawsTheCharacterAndRedrawsWhenItChanges) {
  FakeClock clock;
  VideoMemory video;
  testing::RecordingTerminal terminal;
  TerminalRenderer renderer{video, testing::SharedGlyphs(), terminal, clock};
  // The first frame draws the whole screen; it is discarded so that the searches below see only
  // later changes.
  renderer.Flush();
  terminal.Take();
  PutForeign(video, 1, 5, kGrinning, true);
  video.Put(1, 7, Cell{'x', 0x07});
  renderer.Flush();
  std::string out = terminal.Take();
  // Terminal addresses count from 1, so row 1, column 5 becomes 2;6.
  EXPECT_NE(out.find("\x1b[2;6H"), std::string::npos) << out;
  EXPECT_NE(out.find("😀x"), std::string::npos) << out;
  // Another character over the same stand-ins is drawn; the same one again
  // is not.
  clock.Advance(TerminalRenderer::kFrameInterval);
  // The cells hold the same bytes and attributes as for 😀, so comparing cells alone would miss
  // this change.
  PutForeign(video, 1, 5, 0x1F680, true);  // 🚀
  renderer.Flush();
  EXPECT_NE(terminal.Take().find("🚀"), std::string::npos);
  clock.Advance(TerminalRenderer::kFrameInterval);
  PutForeign(video, 1, 5, 0x1F680, true);
  renderer.Flush();
  EXPECT_EQ(terminal.Take().find("🚀"), std::string::npos);
}

}  // namespace
}  // namespace kvt::host
