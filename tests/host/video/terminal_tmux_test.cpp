// The terminal renderer and keyboard on a real terminal: the screen driver
// runs in an 80x25 tmux pane, and what tmux shows of the pane is checked
// cell by cell.
#include <gtest/gtest.h>
#include <signal.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/video/screen_driver_pane.h"

namespace kvt::test {
namespace {

// Joins cells by column, not by byte: "─" is one cell but three bytes of UTF-8, so searching the
// line's text would not prove where something stands. A row shorter than asked gives a shorter
// string, which fails the comparison instead of reading past the end.
std::string TextAt(const std::vector<PaneCell>& cells, std::size_t column, std::size_t length) {
  std::string s;
  for (std::size_t c = column; c < column + length && c < cells.size(); ++c) s += cells[c].text;
  return s;
}

TEST(TerminalTmuxTest, CellsShowInTheirColumnsWithTheirColours) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ScreenDriverPane driver(80, 25);
  const TmuxPane& real = driver.pane;
  // 78 letters and one kanji two columns wide fill the 80 columns exactly.
  const std::string last_row = std::string(78, 'x') + "漢";
  ASSERT_TRUE(real.WaitForLine(24, last_row)) << real.Dump();

  std::vector<std::string> pane = real.Lines();
  EXPECT_EQ(pane[0], "kanji:    漢字|end");
  EXPECT_EQ(pane[1], "kana:     ｶﾀｶﾅ|end");
  EXPECT_EQ(pane[2], "narrow:   ─ text    ○ x α y");
  EXPECT_EQ(pane[3], "ctrl:     ␁␂␃␄␅␆␇␈␉␊␋␌␍␎␏␐␑␒␓␔␕␖␗␘␙␚␛␜␝␞␟␡|after");
  EXPECT_EQ(pane[4], "high:     ␦␦␦␦␦|after   ␦ Z   ␦␦|z");
  EXPECT_EQ(pane[5], "RED       BLUE      BRIGHTBG  CYAN");
  EXPECT_EQ(pane[6], "     zero");
  // 4 letters, 75 blanks and the mark make 80, so the mark stands in the last column, 79.
  EXPECT_EQ(pane[7], "half" + std::string(75, ' ') + "␦");
  for (int r = 8; r < 24; ++r) EXPECT_EQ(pane[r], "") << r;

  std::vector<std::vector<PaneCell>> cells = real.Cells();
  // Text after the narrow pairs stays in its column; so does the text after
  // the control bytes.
  EXPECT_EQ(TextAt(cells[2], 10, 1), "─");
  // "─" stands in column 10 and leaves column 11 blank, so the text starts at 12. In the same way
  // "○" takes 20 and 21 before the "x", and "α" 24 and 25 before the "y".
  EXPECT_EQ(TextAt(cells[2], 12, 4), "text");
  EXPECT_EQ(TextAt(cells[2], 22, 1), "x");
  EXPECT_EQ(TextAt(cells[2], 26, 1), "y");
  // The label takes 10 columns and the 32 control bytes one each, which puts the bar in column 42.
  EXPECT_EQ(TextAt(cells[3], 42, 6), "|after");
  EXPECT_EQ(TextAt(cells[0], 14, 4), "|end");
  // Colours: bright red; bright white on blue; black on bright yellow; cyan.
  const struct {
    std::size_t column;
    int fg, bg;
  } colours[] = {{.column = 0, .fg = 9, .bg = 0},   {.column = 2, .fg = 9, .bg = 0},
                 {.column = 10, .fg = 15, .bg = 4}, {.column = 13, .fg = 15, .bg = 4},
                 {.column = 20, .fg = 0, .bg = 11}, {.column = 27, .fg = 0, .bg = 11},
                 {.column = 30, .fg = 6, .bg = 0},  {.column = 33, .fg = 6, .bg = 0}};
  // The columns are the first and last letter of each word, so a colour that starts late or ends
  // early is caught too.
  for (const auto& c : colours) {
    ASSERT_LT(c.column, cells[5].size());
    EXPECT_EQ(cells[5][c.column].fg, c.fg) << c.column;
    // Black background may be reported as black or as the default.
    int bg = cells[5][c.column].bg;
    if (c.bg == 0) {
      EXPECT_TRUE(bg == 0 || bg == -1) << c.column << " " << bg;
    } else {
      EXPECT_EQ(bg, c.bg) << c.column;
    }
  }
  EXPECT_EQ(real.Cursor(), (PaneCursor{.x = 5, .y = 10, .visible = true}));
}

TEST(TerminalTmuxTest, KeysTypedInTheTerminalReachTheBiosAsTheirPairs) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ScreenDriverPane driver(80, 25);
  const TmuxPane& tmux = driver.pane;
  ASSERT_TRUE(driver.Ready());
  // These 16 keys fill row 20: 16 groups of four digits with 15 blanks between them take 79
  // columns. The pairs of the keys that follow go to row 21.
  tmux.Keys("F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 Up Down Left Right Home End");
  tmux.Keys("PPage NPage IC DC M-h BSpace Enter Tab a");
  tmux.Text("漢");
  // Escape goes last because many keys send sequences that begin with the same byte, so a key
  // right behind it could be read as part of one.
  tmux.Keys("Escape");
  const std::string row20 =
      "3B00 3C00 3D00 3E00 3F00 4000 4100 4200 4300 4400 4800 5000 4B00 4D00 4700 4F00";
  // The high byte is the scan code and the low byte the character: 1E61 is the A key with 61h,
  // "a". The kanji arrives as two pairs with scan code 0, one for each of its Shift-JIS bytes, 8Ah
  // and BFh.
  const std::string row21 = "4900 5100 5200 5300 2300 0E08 1C0D 0F09 1E61 008A 00BF 011B";
  // The keys arrive one after another, so both rows are polled, and each attempt compares them in
  // the same snapshot.
  ASSERT_TRUE(Eventually([&] {
    std::vector<std::string> pane = tmux.Lines();
    return pane[20] == row20 && pane[21] == row21;
  })) << tmux.Dump();
}

TEST(TerminalTmuxTest, SpeakerRingsTheTerminalBell) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ScreenDriverPane driver(80, 25);
  ASSERT_TRUE(driver.Ready());
  // Without this check, a bell rung during startup would pass for the beep below.
  EXPECT_FALSE(driver.pane.Bell());
  driver.pane.Keys("b");  // the driver beeps through ports 43h, 42h and 61h
  EXPECT_TRUE(Eventually([&] { return driver.pane.Bell(); }));
}

TEST(TerminalTmuxTest, SmallTerminalShowsANoticeUntilItIsResized) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ScreenDriverPane driver(60, 20);
  TmuxPane& tmux = driver.pane;
  ASSERT_TRUE(tmux.WaitForLine(0, "kvt needs a terminal of at least 80x24 (this one is 60x20)"))
      << tmux.Dump();
  // The notice is 58 characters long and fits on one row of 60, so the next row must be blank:
  // nothing of the screen is drawn beneath it.
  EXPECT_EQ(tmux.Line(1), "");
  // No key is sent after this, so the resize alone must bring up the whole screen.
  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitForLine(0, "kanji:    漢字|end")) << tmux.Dump();
  EXPECT_EQ(tmux.Line(24), std::string(78, 'x') + "漢");
}

// Whole words matter here: a substring search for "icanon" would also find it in "-icanon", which
// means the opposite.
std::set<std::string> Words(const std::string& s) {
  std::set<std::string> words;
  std::istringstream in(s);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

TEST(TerminalTmuxTest, TerminalComesBackCookedOnEveryWayOut) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const struct {
    const char* way;
    int signal;  // 0: the driver ends normally on "q"
  } ways[] = {{.way = "SIGTERM", .signal = SIGTERM}, {.way = "SIGINT", .signal = SIGINT},
              {.way = "SIGHUP", .signal = SIGHUP},   {.way = "SIGSEGV", .signal = SIGSEGV},
              {.way = "SIGABRT", .signal = SIGABRT}, {.way = "normal exit", .signal = 0}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    TempDirectory d;
    // The semicolons let the shell go on however the driver ended. stty then records the mode the
    // driver left behind, and "done" is written only after that, so whoever sees it finds the stty
    // output finished. The sleep keeps the pane open for the last check, and the ulimit keeps
    // SIGSEGV and SIGABRT from leaving core files.
    TmuxPane tmux("ulimit -c 0; " + ScreenDriverCommand(d) + "; stty -a > " + Quote(d / "stty") +
                      "; echo done > " + Quote(d / "done") + "; sleep 60",
                  d / "tmux.conf", 80, 25, true);
    ASSERT_TRUE(Eventually([&] { return d.Exists("ready"); }));
    ASSERT_TRUE(tmux.WaitForLine(0, "kanji:    漢字|end"));
    // While the driver runs, the terminal is raw.
    std::set<std::string> raw = Words(RunCommand("stty -a -F " + Quote(tmux.Tty())));
    EXPECT_TRUE(raw.count("-icanon") && raw.count("-echo"));

    // Signal 0 can't go through kill, which would only test that the process exists and send
    // nothing.
    if (w.signal != 0) {
      int pid = std::stoi(d.Read("ready"));
      ASSERT_EQ(kill(pid, w.signal), 0);
    } else {
      tmux.Keys("q");
    }
    ASSERT_TRUE(Eventually([&] { return d.Exists("done"); }));
    std::set<std::string> mode = Words(d.Read("stty"));
    EXPECT_TRUE(mode.count("icanon")) << d.Read("stty");
    EXPECT_TRUE(mode.count("echo"));
    EXPECT_TRUE(mode.count("isig"));
    EXPECT_FALSE(mode.count("-icanon"));
    // The alternate screen was left: the driver's screen is gone.
    EXPECT_NE(tmux.Line(0), "kanji:    漢字|end");
  }
}

}  // namespace
}  // namespace kvt::test
