// The main menu of the kvt binary in a real terminal: an 80x25 tmux pane
// running kvt on a loopback line, driven with the keys a user presses.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt {
namespace {

using test::Eventually;
using test::PaneCell;
using test::Quote;
using test::TmuxPane;

const std::string kKvt = KVT_BINARY;
constexpr const char* kMenuTitle = "  KVT900ZX Ver.R1.02b  main menu";

int ItemRow(int item) {
  return (item + 1) / 2;
}
int ItemColumn(int item) {
  return item % 2 == 1 ? 1 : 41;
}

// All that Same compares: every cell with its attributes, and the cursor as tmux prints it, "x,y".
// Equal text in another colour therefore counts as a difference.
struct Pane {
  std::vector<std::vector<PaneCell>> cells;
  std::string cursor;
};

// kvt in its own working directory; when it ends, the pane's terminal
// settings are written to a file beside it.
struct KvtPane {
  test::TempDirectory dir;
  std::unique_ptr<TmuxPane> pane;

  void Start(bool alternate_screen = false) {
    const std::string d = Quote(dir.path());
    // The shell goes on after kvt ends: it writes the exit code, then the terminal settings. These
    // go to a .part file that is renamed, so once stty exists it is complete and status has been
    // written too. The sleep keeps the pane open so that its last screen can still be read.
    pane = std::make_unique<TmuxPane>("cd " + d + " && " + Quote(kKvt) +
                                          " --line loopback; echo $? > " + d +
                                          "/status; stty -a > " + d + "/stty.part; mv " + d +
                                          "/stty.part " + d + "/stty; sleep 60",
                                      dir / "tmux.conf", 80, 25, alternate_screen);
    // Row 1 shows this text once kvt is up; keys sent earlier might not reach it. A failed ASSERT
    // leaves Start only, and the calling test goes on.
    ASSERT_TRUE(Eventually([&] { return pane->Line(1) == "00015"; })) << Dump();
  }
  std::string Dump() const {
    std::string out;
    for (const std::string& line : pane->Lines()) out += line + "\n";
    return out;
  }
  Pane Snapshot() const {
    return Pane{pane->Cells(), pane->Run("display -p '#{cursor_x},#{cursor_y}'")};
  }
  bool Same(const Pane& before) const {
    const Pane now = Snapshot();
    return now.cells == before.cells && now.cursor == before.cursor;
  }
  bool MenuShown() const { return pane->Line(0).starts_with(kMenuTitle); }
  // The item whose first cell has the bar's background; 0 when none does.
  int Highlighted(int bar) const {
    const std::vector<std::vector<PaneCell>> cells = pane->Cells();
    int found = 0;
    for (int item = 1; item <= 21; item += 1) {
      const std::vector<PaneCell>& row = cells[static_cast<std::size_t>(ItemRow(item))];
      // A row may have fewer cells than the item's column needs; such an item counts as not
      // highlighted.
      if (row.size() > static_cast<std::size_t>(ItemColumn(item)) &&
          row[static_cast<std::size_t>(ItemColumn(item))].bg == bar) {
        // A second match turns the result into -1 and a third leaves it there, so two highlighted
        // items are never taken for one.
        found = found == 0 ? item : -1;
      }
    }
    return found;
  }
  // Opens the menu and returns the bar's background, read from the item
  // the menu opened on.
  int OpenMenu(int expected_item) {
    pane->Keys("F1");
    EXPECT_TRUE(Eventually([&] { return MenuShown(); })) << Dump();
    const std::vector<std::vector<PaneCell>> cells = pane->Cells();
    // The colour is taken from the item expected, not from a constant, as the terminal decides how
    // it is reported. If the bar were elsewhere, this would be the ordinary background, which many
    // items share, and Highlighted would give -1 and fail the check below.
    const int bar = cells[static_cast<std::size_t>(ItemRow(expected_item))]
                         [static_cast<std::size_t>(ItemColumn(expected_item))]
                             .bg;
    EXPECT_EQ(Highlighted(bar), expected_item) << Dump();
    return bar;
  }
  // One key in the menu, then the bar on the given item.
  void Move(const std::string& key, int bar, int to) {
    pane->Keys(key);
    // The pane is drawn by another process, so the bar is waited for and not read just once after
    // the key.
    EXPECT_TRUE(Eventually([&] { return Highlighted(bar) == to; }))
        << key << " should highlight " << to << "\n"
        << Dump();
  }
};

struct MainMenuTmuxTest : ::testing::Test {
  // A skip or a failed ASSERT in here also keeps the test body from running.
  void SetUp() override {
    if (!test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    kvt.Start();
    // Typed text comes back through the loopback onto the screen.
    kvt.pane->Text("hello");
    ASSERT_TRUE(Eventually([&] { return kvt.pane->Line(2) == "hello"; })) << kvt.Dump();
    // Taken only when the echo has arrived, or the later comparisons would miss the text or catch
    // the cursor halfway.
    before = kvt.Snapshot();
  }
  KvtPane kvt;
  Pane before;
};

TEST_F(MainMenuTmuxTest, MenuOpensOnTheItemUsedLastAndEscapeGivesThePaneBack) {
  const int bar = kvt.OpenMenu(1);
  EXPECT_NE(bar, kvt.pane->Cells()[2][1].bg);  // item 3 is not highlighted
  EXPECT_TRUE(kvt.pane->Line(1).starts_with(" End of KVT900ZX       = [Z]"));
  kvt.Move("Down", bar, 3);
  kvt.Move("Down", bar, 5);
  kvt.pane->Keys("Escape");
  EXPECT_TRUE(Eventually([&] { return kvt.Same(before); })) << kvt.Dump();

  // The two moves down went from 1 to 3 to 5, and Escape must not forget them.
  kvt.OpenMenu(5);
  kvt.pane->Keys("Escape");
  EXPECT_TRUE(Eventually([&] { return kvt.Same(before); })) << kvt.Dump();
}

TEST_F(MainMenuTmuxTest, MovesWrapBetweenTheColumnsAndStopAtBlankItems) {
  const int bar = kvt.OpenMenu(1);
  kvt.Move("Up", bar, 18);  // "Help"
  EXPECT_TRUE(kvt.pane->Line(ItemRow(18)).substr(ItemColumn(18)).starts_with("Help"));
  kvt.Move("Down", bar, 1);
  kvt.Move("Up", bar, 18);
  kvt.Move("Left", bar, 17);
  kvt.Move("Down", bar, 19);
  kvt.Move("Down", bar, 21);
  kvt.Move("Down", bar, 2);  // "12 Line editor"
  kvt.Move("Up", bar, 21);
  kvt.Move("Up", bar, 19);
  // Wrapping at either end of a column is a proper move and must not have rung the bell; this also
  // makes sure that the bell waited for below comes from the Right key.
  EXPECT_FALSE(kvt.pane->Bell());
  kvt.pane->Keys("Right");  // item 20 is blank
  EXPECT_TRUE(Eventually([&] { return kvt.pane->Bell(); }));
  EXPECT_EQ(kvt.Highlighted(bar), 19);
  kvt.pane->Keys("Escape");
  EXPECT_TRUE(Eventually([&] { return kvt.Same(before); })) << kvt.Dump();
}

TEST_F(MainMenuTmuxTest, FunctionKeyThreeOpensTheSettingsDialogDirectly) {
  kvt.pane->Keys("F3");
  ASSERT_TRUE(Eventually([&] {
    // 30 blanks and the 15 letters of the title make 45 characters, yet 46 are compared, so
    // nothing may follow the title on this row.
    return kvt.pane->Line(9).substr(0, 46) == std::string(30, ' ') + "RS-232C Setting";
  })) << kvt.Dump();
  EXPECT_FALSE(kvt.MenuShown());
  EXPECT_EQ(kvt.pane->Line(2), "hello");
  kvt.pane->Keys("Escape");
  EXPECT_TRUE(Eventually([&] { return kvt.Same(before); })) << kvt.Dump();
}

TEST_F(MainMenuTmuxTest, QuitAsksThenEndsWithTheBannerAndTheTerminalGivenBack) {
  kvt.OpenMenu(1);
  kvt.pane->Keys("z");
  ASSERT_TRUE(Eventually([&] { return kvt.pane->Line(0).starts_with(" KVT900ZX end?"); }))
      << kvt.Dump();
  kvt.pane->Keys("2");
  EXPECT_TRUE(Eventually([&] { return kvt.Same(before); })) << kvt.Dump();

  // Opens on item 1 again: choosing by letter has not moved the bar to another item.
  kvt.OpenMenu(1);
  kvt.pane->Keys("z");
  ASSERT_TRUE(Eventually([&] { return kvt.pane->Line(0).starts_with(" KVT900ZX end?"); }));
  kvt.pane->Keys("1");
  // The stty file is the last one written, so status can be read without another wait.
  ASSERT_TRUE(Eventually([&] { return kvt.dir.Exists("stty"); })) << kvt.Dump();
  EXPECT_EQ(kvt.dir.Read("status"), "0\n");
  EXPECT_EQ(kvt.pane->Line(0), " KVT900ZX Ver.R1.02b (2001/04/01)  END");
  const std::string stty = kvt.dir.Read("stty");
  // The leading blank tells the setting switched on from "-icanon", which means off. The same goes
  // for echo below, where the blank behind it also rules out longer names such as echoe.
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
  EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
}

TEST(MainMenuTmuxEndTest, BannerStaysOnTheUsersTerminalAfterTheAlternateScreen) {
  if (!test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  KvtPane kvt;
  kvt.Start(/*alternate_screen=*/true);
  kvt.pane->Keys("F1");
  ASSERT_TRUE(Eventually([&] { return kvt.MenuShown(); })) << kvt.Dump();
  kvt.pane->Keys("z");
  ASSERT_TRUE(Eventually([&] { return kvt.pane->Line(0).starts_with(" KVT900ZX end?"); }));
  kvt.pane->Keys("1");
  ASSERT_TRUE(Eventually([&] { return kvt.dir.Exists("stty"); })) << kvt.Dump();
  // Back on the normal screen, the banner is the last thing kvt wrote.
  const std::vector<std::string> lines = kvt.pane->Lines();
  // The banner need not stand in row 0 here, so every line of the pane is searched.
  EXPECT_NE(std::find(lines.begin(), lines.end(), " KVT900ZX Ver.R1.02b (2001/04/01)  END"),
            lines.end())
      << kvt.Dump();
}

TEST(MainMenuTmuxHelpTest, HelpScreenShowsTheShellAndComTwoFromTheSettingsFile) {
  if (!test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  KvtPane kvt;
  // Written before Start, because kvt runs in this directory and the test expects the values from
  // its very first screen. The 2 after *M shows up as COM2, the line after *D as the shell.
  kvt.dir.Write("KVTI", "*M\r\n2\r\n*D\r\nC:\\TOOLS\\SHELL.EXE\r\n");
  kvt.Start();
  const Pane before = kvt.Snapshot();
  // M-h is how tmux writes Alt-H.
  kvt.pane->Keys("M-h");
  ASSERT_TRUE(Eventually([&] { return kvt.pane->Line(0).starts_with(" ESC = END"); }))
      << kvt.Dump();
  EXPECT_EQ(kvt.pane->Line(1).substr(0, 19), " [f 1]  = Main menu");
  EXPECT_EQ(kvt.pane->Line(14).substr(0, 19), " C:\\TOOLS\\SHELL.EXE");
  EXPECT_EQ(kvt.pane->Line(16).substr(0, 5), " COM2");
  kvt.pane->Keys("Escape");
  EXPECT_TRUE(Eventually([&] { return kvt.Same(before); })) << kvt.Dump();
}

}  // namespace
}  // namespace kvt
