// What a real terminal shows of the screen at its size: the screen driver
// in tmux panes of 80x24, 80x25 and 100x30, with row 25 filled and cleared,
// the status line and a notice put up and taken away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/screen_driver_texts.h"
#include "host/video/screen_driver_pane.h"

namespace kvt::test {
namespace {

const std::string kLastRow = std::string(78, 'x') + "漢";  // the driver's row 25
const std::string kBar = "row 25 bar";                     // row 25 after "r"
constexpr int kKeyRow = 20;  // the screen's row where the driver shows the keys

// The driver's screen as an 80x25 terminal shows it, row 25 as given.
std::vector<std::string> DriverScreen(const std::string& row25) {
  std::vector<std::string> rows = {
      "kanji:    漢字|end",
      "kana:     ｶﾀｶﾅ|end",
      "narrow:   ─ text    ○ x α y",
      "ctrl:     ␁␂␃␄␅␆␇␈␉␊␋␌␍␎␏␐␑␒␓␔␕␖␗␘␙␚␛␜␝␞␟␡|after",
      "high:     ␦␦␦␦␦|after   ␦ Z   ␦␦|z",
      "RED       BLUE      BRIGHTBG  CYAN",
      "     zero",
      "half" + std::string(75, ' ') + "␦",
  };
  rows.resize(25);
  rows[24] = row25;
  return rows;
}

// What the pane should show: the screen from row `first` on, as many rows
// as the pane has (blank under the screen), and the given text in place of
// row `over` when it is not empty.
std::vector<std::string> Expected(const std::vector<std::string>& screen, int first, int rows,
                                  int over = -1, const std::string& text = "") {
  std::vector<std::string> want;
  for (int r = 0; r < rows; ++r) {
    const int s = r + first;
    want.push_back(s < static_cast<int>(screen.size()) ? screen[static_cast<std::size_t>(s)] : "");
  }
  if (over >= 0) want[static_cast<std::size_t>(over)] = text;
  return want;
}

// The pane shows what is expected, the row of typed keys aside (what it
// holds is the keyboard's test).
bool Shows(const TmuxPane& pane, const std::vector<std::string>& want, int first) {
  return Eventually([&] {
    std::vector<std::string> lines = pane.Lines();
    for (std::size_t r = 0; r < want.size(); ++r) {
      if (static_cast<int>(r) == kKeyRow - first) continue;
      if (lines[r] != want[r]) return false;
    }
    return true;
  });
}

TEST(TerminalViewTmuxTest, EightyByTwentyFourShowsRow25WhileItShowsAnything) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ScreenDriverPane driver(80, 24);
  const TmuxPane& pane = driver.pane;
  // Row 25 holds text: rows 2 to 25.
  ASSERT_TRUE(Shows(pane, Expected(DriverScreen(kLastRow), 1, 24), 1)) << pane.Dump();
  const struct Step {
    const char* key;
    std::string row25;
    int first;  // the screen's row at the top of the pane
  } steps[] = {
      {.key = "c", .row25 = "", .first = 0},
      {.key = "r", .row25 = kBar, .first = 1},
      {.key = "c", .row25 = "", .first = 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    pane.Keys(step.key);
    EXPECT_TRUE(Shows(pane, Expected(DriverScreen(step.row25), step.first, 24), step.first))
        << pane.Dump();
    // The keys' row moved with the view.
    EXPECT_TRUE(pane.Line(kKeyRow - step.first).starts_with("2E63")) << pane.Dump();
  }
  // The bar of blanks shows in its colours in the bottom row.
  pane.Keys("r");
  ASSERT_TRUE(pane.WaitForLine(23, kBar)) << pane.Dump();
  const std::vector<PaneCell> bottom = pane.Cells(true)[23];
  ASSERT_GT(bottom.size(), 79u);
  EXPECT_EQ(bottom[79].bg, 7);
  EXPECT_EQ(bottom[0].fg, 0);
}

TEST(TerminalViewTmuxTest, StatusLineIsTheRowUnderTheScreen) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ScreenDriverPane driver(100, 30);
  TmuxPane& pane = driver.pane;
  const std::vector<std::string> screen = DriverScreen(kLastRow);
  ASSERT_TRUE(Shows(pane, Expected(screen, 0, 30), 0)) << pane.Dump();
  pane.Keys("s");
  ASSERT_TRUE(Shows(pane, Expected(screen, 0, 30, 25, kDriverStatus), 0)) << pane.Dump();
  // Reverse video across the terminal's width.
  const std::vector<PaneCell> bar = pane.Cells(true)[25];
  ASSERT_EQ(bar.size(), 100u);
  EXPECT_TRUE(bar[0].reverse);
  EXPECT_TRUE(bar[99].reverse);
  EXPECT_FALSE(pane.Cells()[24][0].reverse);

  // The notice takes the status line's place while it stands.
  pane.Keys("n");
  EXPECT_TRUE(Shows(pane, Expected(screen, 0, 30, 25, kDriverNotice), 0)) << pane.Dump();
  // Without a row for the status line, it stands over row 25, and moves
  // back when the row is there again.
  pane.Resize(80, 25);
  EXPECT_TRUE(Shows(pane, Expected(screen, 0, 25, 24, kDriverNotice), 0)) << pane.Dump();
  pane.Resize(100, 30);
  EXPECT_TRUE(Shows(pane, Expected(screen, 0, 30, 25, kDriverNotice), 0)) << pane.Dump();
  pane.Keys("N");
  EXPECT_TRUE(Shows(pane, Expected(screen, 0, 30, 25, kDriverStatus), 0)) << pane.Dump();
}

TEST(TerminalViewTmuxTest, WithoutAStatusLineTheNoticeCoversTheLastRowShown) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const struct Case {
    const char* what;
    int rows;
    const char* clear;  // "c" to clear row 25 first, or ""
    int first;          // the screen's row at the top of the pane
  } cases[] = {
      {.what = "80x25", .rows = 25, .clear = "", .first = 0},
      {.what = "80x24 showing rows 2 to 25", .rows = 24, .clear = "", .first = 1},
      {.what = "80x24 showing rows 1 to 24", .rows = 24, .clear = "c", .first = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenDriverPane driver(80, c.rows);
    const TmuxPane& pane = driver.pane;
    ASSERT_TRUE(driver.Ready());
    std::vector<std::string> screen = DriverScreen(kLastRow);
    if (*c.clear != '\0') {
      pane.Keys(c.clear);
      screen = DriverScreen("");
    }
    ASSERT_TRUE(Shows(pane, Expected(screen, c.first, c.rows), c.first)) << pane.Dump();
    pane.Keys("n");
    EXPECT_TRUE(Shows(pane, Expected(screen, c.first, c.rows, c.rows - 1, kDriverNotice), c.first))
        << pane.Dump();
    pane.Keys("N");
    EXPECT_TRUE(Shows(pane, Expected(screen, c.first, c.rows), c.first)) << pane.Dump();
  }
}

}  // namespace
}  // namespace kvt::test
