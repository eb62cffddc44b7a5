#include "host/video/terminal_renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "host/shift_jis_tables.h"
#include "host/video/recording_terminal.h"

namespace kvt::host {
namespace {

using testing::RecordingTerminal;

bool Contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

struct TerminalRendererTest : ::testing::Test {
  FakeClock clock;
  VideoMemory video;
  RecordingTerminal terminal;
  TerminalRenderer renderer{video, testing::SharedGlyphs(), terminal, clock};

  void Put(int row, int column, const std::string& bytes, std::uint8_t attr = 0x07) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      video.Put(row, column + static_cast<int>(i), Cell{static_cast<std::uint8_t>(bytes[i]), attr});
    }
  }
};

TEST_F(TerminalRendererTest, FirstFrameClearsAndDrawsEveryRow) {
  Put(0, 0, "top");
  Put(24, 77, "end");
  renderer.Flush();
  std::string out = terminal.Take();
  EXPECT_TRUE(Contains(out, "\x1b[H\x1b[2J"));
  for (int r = 1; r <= 25; ++r)
    EXPECT_TRUE(Contains(out, "\x1b[" + std::to_string(r) + ";1H")) << r;
  EXPECT_TRUE(Contains(out, "\x1b[37;40mtop"));
  EXPECT_TRUE(Contains(out, "end"));
  renderer.Flush();
  EXPECT_EQ(terminal.Take(), "");  // nothing changed, nothing written
}

TEST_F(TerminalRendererTest, RedrawsOnlyTheChangedPartOfChangedRows) {
  video.SetCursorPosition(20, 5);
  renderer.Flush();
  terminal.Take();
  Put(7, 40, "new");
  renderer.Flush();
  std::string out = terminal.Take();
  EXPECT_TRUE(Contains(out, "\x1b[8;41H"));
  EXPECT_TRUE(Contains(out, "new"));
  EXPECT_FALSE(Contains(out, "\x1b[8;1H"));  // not from the row's start
  for (int r = 1; r <= 25; ++r) {
    if (r == 8 || r == 21) continue;  // the row, and the cursor
    EXPECT_FALSE(Contains(out, "\x1b[" + std::to_string(r) + ";")) << r;
  }
  EXPECT_FALSE(Contains(out, "\x1b[2J"));
  // Writing what is already shown changes nothing on the terminal.
  Put(7, 40, "new");
  renderer.Flush();
  EXPECT_FALSE(Contains(terminal.Take(), "new"));
}

TEST_F(TerminalRendererTest, PairsAreDrawnWholeAndNarrowOnesKeepTheirColumns) {
  renderer.Flush();
  terminal.Take();
  Put(2, 10, "\x8A\xBF");  // 漢
  renderer.Flush();
  terminal.Take();
  // Changing the trail alone redraws the pair from its first cell.
  Put(2, 11, "\x8E");  // 8A 8E: 堰? whichever, a different pair
  renderer.Flush();
  EXPECT_TRUE(Contains(terminal.Take(), "\x1b[3;11H"));
  // ─ at column 20: two blanks, the glyph over the first, the cursor set to
  // the column after the pair.
  Put(2, 20,
      "\x84\x9F"
      "ab");
  renderer.Flush();
  EXPECT_TRUE(Contains(terminal.Take(), "\x1b[3;21H  \x1b[3;21H─\x1b[3;23Hab"));
}

TEST_F(TerminalRendererTest, NoControlByteReachesTheTerminal) {
  for (int b = 0; b < 256; ++b) Put(b / 80, b % 80, std::string(1, static_cast<char>(b)));
  renderer.Flush();
  std::string out = terminal.Take();
  // Apart from the escape sequences the renderer writes itself, every byte
  // is text.
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c == 0x1B) {
      ASSERT_LT(i + 1, out.size());
      ASSERT_EQ(out[i + 1], '[') << i;
      std::size_t end = i + 2;
      while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7E)) ++end;
      i = end;
      continue;
    }
    EXPECT_FALSE(c < 0x20 || c == 0x7F) << "byte " << int(c) << " at " << i;
    // C1 controls in UTF-8 are C2 80..C2 9F.
    if (c == 0xC2 && i + 1 < out.size()) {
      EXPECT_FALSE(static_cast<unsigned char>(out[i + 1]) < 0xA0) << i;
    }
  }
}

TEST_F(TerminalRendererTest, AttributesBecomeSixteenColourSgr) {
  renderer.Flush();
  terminal.Take();
  Put(3, 0, "a", 0x1E);  // bright yellow on blue
  Put(3, 1, "b", 0x9F);  // bit 7: bright background
  Put(3, 2, "c", 0x40);  // black on red
  Put(3, 3, "d", 0x40);  // same attribute: no new SGR
  renderer.Flush();
  std::string out = terminal.Take();
  EXPECT_TRUE(Contains(out, "\x1b[93;44ma\x1b[97;104mb\x1b[30;41mcd"));
}

TEST_F(TerminalRendererTest, CursorFollowsVideoMemoryAndHidesWithShapeBit20h) {
  renderer.Flush();
  terminal.Take();
  video.SetCursorPosition(12, 34);
  renderer.Flush();
  std::string out = terminal.Take();
  EXPECT_TRUE(Contains(out, "\x1b[13;35H"));
  video.SetCursorShape(0x20, 7);
  renderer.Flush();
  EXPECT_TRUE(Contains(terminal.Take(), terminal.strings_.hide_cursor));
  video.SetCursorShape(6, 7);
  renderer.Flush();
  EXPECT_TRUE(Contains(terminal.Take(), terminal.strings_.show_cursor));
}

TEST_F(TerminalRendererTest, DrawsAtMostOncePerFrameAndBeforeTheMachineWaits) {
  clock.SetStep(0);
  renderer.Poll(clock.Now());
  EXPECT_EQ(renderer.frames(), 1u);
  Put(0, 0, "x");
  clock.Advance(5 * kMilli);
  renderer.Poll(clock.Now());
  EXPECT_EQ(renderer.frames(), 1u);  // too soon
  WaitSet set;
  renderer.AddWaits(set);
  EXPECT_EQ(renderer.frames(), 1u);
  EXPECT_EQ(set.deadline, TerminalRenderer::kFrameInterval);  // wakes when it may draw
  clock.Advance(10 * kMilli);
  WaitSet later;
  renderer.AddWaits(later);  // due: drawn before the sleep
  EXPECT_EQ(renderer.frames(), 2u);
  EXPECT_EQ(later.deadline, kNoDeadline);
  // Nothing changed: no frame, no deadline.
  clock.Advance(100 * kMilli);
  renderer.Poll(clock.Now());
  WaitSet idle;
  renderer.AddWaits(idle);
  EXPECT_EQ(renderer.frames(), 2u);
  EXPECT_EQ(idle.deadline, kNoDeadline);
}

TEST_F(TerminalRendererTest, MachineShowsTextWrittenBeforeAWait) {
  Machine machine(clock);
  machine.Attach(renderer);
  renderer.Flush();
  terminal.Take();
  Put(5, 0, "Waiting");
  machine.WaitUntil(clock.Now() + 2 * kSecond);
  EXPECT_TRUE(Contains(terminal.Take(), "Waiting"));
  machine.Detach(renderer);
}

TEST_F(TerminalRendererTest, SmallTerminalGetsANoticeUntilItGrows) {
  terminal.size = TerminalSize{23, 80};
  Put(0, 0, "hidden");
  renderer.Flush();
  std::string out = terminal.Take();
  EXPECT_TRUE(Contains(out, "kvt needs a terminal of at least 80x24 (this one is 80x23)"));
  EXPECT_FALSE(Contains(out, "hidden"));
  Put(1, 0, "more");
  renderer.Flush();
  EXPECT_FALSE(Contains(terminal.Take(), "more"));
  // The notice stands without frames while nothing but the screen changes.
  WaitSet idle;
  renderer.AddWaits(idle);
  EXPECT_EQ(idle.deadline, kNoDeadline);
  terminal.Resize(30, 100);
  renderer.Poll(clock.Now() + kSecond);
  out = terminal.Take();
  EXPECT_TRUE(Contains(out, "hidden"));
  EXPECT_TRUE(Contains(out, "more"));
  terminal.Resize(24, 79);
  renderer.Poll(clock.Now() + 2 * kSecond);
  EXPECT_TRUE(Contains(terminal.Take(), "(this one is 79x24)"));
  // A notice narrower than the terminal's width is cut to it.
  terminal.Resize(25, 20);
  renderer.Poll(clock.Now() + 3 * kSecond);
  out = terminal.Take();
  EXPECT_TRUE(Contains(out, "kvt needs a terminal"));
  EXPECT_FALSE(Contains(out, "kvt needs a terminal of"));
}

TEST_F(TerminalRendererTest, SuspendGivesTheTerminalAwayAndResumeRedrawsAll) {
  Put(4, 0, "before");
  renderer.Flush();
  terminal.Take();
  renderer.Suspend();
  EXPECT_EQ(terminal.suspends, 1);
  Put(4, 0, "during");
  renderer.Flush();
  renderer.Ring();
  EXPECT_EQ(terminal.Take(), "");  // the child has the terminal
  renderer.Resume();
  EXPECT_EQ(terminal.resumes, 1);
  std::string out = terminal.Take();
  EXPECT_TRUE(Contains(out, "during"));
  EXPECT_TRUE(Contains(out, "\x1b[1;1H"));  // every row again
}

TEST_F(TerminalRendererTest, BellGoesOutBetweenFrames) {
  renderer.Flush();
  terminal.Take();
  Put(0, 0, "x");
  renderer.Ring();
  EXPECT_EQ(terminal.Take(), "\a");
}

}  // namespace
}  // namespace kvt::host
