/*
 * Checks the text dump of a screen held in video memory, and the notice, status line and beep
 * count kept beside it. Each test writes bytes into its own VideoMemory, then compares whole
 * dumped rows with UTF-8 text. The screen reads that memory when Dump is called, so text put there
 * after construction still shows.
 */
#include "host/video/headless_screen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/shift_jis_tables.h"

namespace kvt::host {
namespace {

// The newline that ends the dump adds no empty entry, so 25 terminated rows give exactly 25
// strings.
std::vector<std::string> Lines(const std::string& dump) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Puts one byte in each cell, so a Shift_JIS pair fills two columns.
void PutText(VideoMemory& video, int row, int column, const std::string& bytes,
             std::uint8_t attr = 0x07) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    video.Put(row, column + static_cast<int>(i), Cell{static_cast<std::uint8_t>(bytes[i]), attr});
  }
}

TEST(HeadlessScreenTest, DumpIsTwentyFiveTrimmedLines) {
  VideoMemory video;
  HeadlessScreen screen(video, testing::SharedGlyphs());
  PutText(video, 0, 0, "Login:   ");
  PutText(video, 3, 5, "\x8A\xBF\x8E\x9A ok", 0x1E);  // colours do not show
  PutText(video, 10, 70, "\x84\x9F\x84\x9F");         // ── at the end of a row
  PutText(video, 24, 0, std::string(80, '-'));

  std::string dump = screen.Dump();
  ASSERT_EQ(dump.back(), '\n');
  std::vector<std::string> lines = Lines(dump);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "Login:");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[3], "     漢字 ok");
  // Each ─ takes two cells but prints as one narrow glyph plus a blank, which keeps later columns
  // in place.
  EXPECT_EQ(lines[10], std::string(70, ' ') + "─ ─");  // the pad of the last one is trimmed
  EXPECT_EQ(lines[24], std::string(80, '-'));
}

TEST(HeadlessScreenTest, ScreenOfBlanksAndZeroBytesIsEmptyLines) {
  VideoMemory video;
  video.ScrollUp(0, 0x70, 0, 0, 24, 79);
  video.WriteAtCursor(0, 0x07, 80 * 25);
  // Rows trimmed to nothing still give their newline.
  EXPECT_EQ(DumpScreen(video, testing::SharedGlyphs()), std::string(25, '\n'));
}

TEST(HeadlessScreenTest, NoticeStandsOverRow25OfTheDumpUntilItIsTakenAway) {
  VideoMemory video;
  HeadlessScreen screen(video, testing::SharedGlyphs());
  PutText(video, 23, 0, "$ exit");
  PutText(video, 24, 0, "row 25 text");
  screen.SetStatusLine("exec:sh  F1 menu");
  screen.SetNotice("line closed: exec:sh (exit status 0)  " + std::string(60, '-'));
  std::vector<std::string> lines = Lines(screen.Dump());
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[23], "$ exit");
  // The text before the dashes is 38 columns long, so 42 of the 60 dashes fit in 80.
  EXPECT_EQ(lines[24], "line closed: exec:sh (exit status 0)  " + std::string(42, '-'));
  EXPECT_EQ(video.At(24, 0).ch, 'r');  // video memory keeps its row
  EXPECT_EQ(screen.status_line(), "exec:sh  F1 menu");
  screen.SetNotice("");
  lines = Lines(screen.Dump());
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[24], "row 25 text");
  // The status line is no part of the screen.
  EXPECT_EQ(screen.Dump().find("F1 menu"), std::string::npos);
}

TEST(HeadlessScreenTest, CountsBeeps) {
  VideoMemory video;
  HeadlessScreen screen(video, testing::SharedGlyphs());
  EXPECT_EQ(screen.beeps(), 0u);
  screen.Ring();
  screen.Ring();
  EXPECT_EQ(screen.beeps(), 2u);
}

}  // namespace
}  // namespace kvt::host
