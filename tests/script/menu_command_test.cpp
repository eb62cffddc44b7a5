// KVMENU reads a pop-up menu from a text file, lets the user pick an item
// with CR or give up with ESC, and continues that many lines below.
#include <gtest/gtest.h>

#include <string>

#include "script/script_bench.h"
#include "support/temp_directory.h"
#include "support/working_directory.h"

namespace kvt::testing {
namespace {

// A bench in a directory of its own, where the menu files are written.
struct MenuBench {
  test::TempDirectory dir;
  // Built from dir's path, so dir must be declared above it; destruction in reverse order also
  // ends this member before dir.
  WorkingDirectory cwd{dir.path()};
  ScriptBench b;

  // Runs the menu with the keys typed; returns the error field and, through
  // below, how many lines below the command the program continues.
  int RunMenu(const std::string& operand, std::initializer_list<std::uint16_t> keys, int& below) {
    b.Add("WMEM", "W");
    const int menu = b.Add("KVMENU", operand);
    // Filler commands give the program counter a real line to land on: with n items the furthest
    // exit is ESC, n + 1 lines below the menu.
    for (int i = 0; i < 24; ++i) b.Add("BZ");
    for (std::uint16_t key : keys) b.keyboard.Type(key);
    b.Start();
    b.sys.script.program_counter = static_cast<std::uint16_t>(menu);
    RunStep(b.sys);
    // The distance is relative to this call's own menu command, so a test may call RunMenu twice
    // on one bench although the second call appends another program behind the first.
    below = b.sys.script.program_counter - menu;
    return b.sys.script.error;
  }
  // Items are numbered from 1 and lie kMenuItemStride bytes apart, each read up to its zero byte:
  // item 2 starts at offset kMenuItemStride.
  std::string Item(int number) const {
    return reinterpret_cast<const char*>(b.sys.script.menu_items.data() +
                                         static_cast<std::ptrdiff_t>(number - 1) * kMenuItemStride);
  }
};

struct MenuTest : ::testing::Test, MenuBench {};

TEST_F(MenuTest, CrOnAnItemOrEscPicksTheLineBelow) {
  struct Case {
    std::initializer_list<std::uint16_t> keys;
    int below;
  };
  // The menu has two items and starts on item 2. CR there continues 2 below, and ESC continues one
  // past the last item, at 3. Up moves to item 1; Down from the last item wraps round to it, and
  // the keys 'x' and '5' change nothing.
  const Case cases[] = {
      {.keys = {kKeyEnter}, .below = 2},
      {.keys = {kKeyEsc}, .below = 3},
      {.keys = {kKeyUp, kKeyEnter}, .below = 1},
      {.keys = {'x', '5', kKeyDown, kKeyEnter}, .below = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.below);
    MenuBench t;
    t.dir.Write("M.TXT", "Title\r\nfirst\r\nsecond\r\n");
    int below = 0;
    EXPECT_EQ(t.RunMenu("M.TXT-2-2-4-1-", c.keys, below), 0);
    EXPECT_EQ(below, c.below);
    EXPECT_EQ(t.Item(1), "first");
    EXPECT_EQ(t.Item(2), "second");
    EXPECT_EQ(t.b.Text(0, 0, 6), "Title ") << "the title on the top frame";
    EXPECT_EQ(t.b.Text(1, 1, 5), "first");
    EXPECT_EQ(t.b.sys.console.cursor.column, 0) << "two line ends follow";
  }
}

TEST_F(MenuTest, TheHighlightStartsOnTheDefaultItem) {
  dir.Write("M.TXT", "Title\r\nfirst\r\nsecond\r\n");
  std::uint8_t first_row = 0, second_row = 0;
  // The hook runs as the key is taken, so it samples both item rows while the menu is still open;
  // the last check compares that with the screen afterwards.
  b.keyboard.on_take = [&](int, std::uint16_t) {
    first_row = b.Attr(1, 3);
    second_row = b.Attr(2, 3);
  };
  int below = 0;
  EXPECT_EQ(RunMenu("M.TXT-2-2-4-1-", {kKeyEnter}, below), 0);
  EXPECT_NE(first_row, second_row);
  EXPECT_EQ(second_row, b.Attr(2, 3)) << "the menu stays on the screen";
}

TEST_F(MenuTest, MenuLinesAreCutAtTwentyCharactersAndStartAtLineN) {
  dir.Write("M.TXT", "skipped\r\nTitle\r\n12345678901234567890abcde\r\n\x01x\x1Ay\r\n");
  int below = 0;
  EXPECT_EQ(RunMenu("M.TXT,2-3-1-4-2-", {kKeyEnter}, below), 0);
  EXPECT_EQ(Item(1), "12345678901234567890");
  EXPECT_EQ(Item(2), "abcde");
  EXPECT_EQ(Item(3), "x") << "control bytes dropped, Ctrl-Z ends the file";
  EXPECT_EQ(b.Text(0, 23, 5), "Title") << "position 2 starts at column 24";
  EXPECT_EQ(below, 1);

  dir.Write("M.TXT", "Title\r\n12345678901234567890\r\nnext\r\n");
  EXPECT_EQ(RunMenu("M.TXT-2-1-4-1-", {kKeyEnter}, below), 0);
  EXPECT_EQ(Item(1), "12345678901234567890");
  EXPECT_EQ(Item(2), "next") << "a line of exactly twenty characters is one item";
}

TEST_F(MenuTest, FailsOnAFaultyOperandOrFile) {
  struct Case {
    const char* operand;
    const char* file;  // contents of M.TXT
  };
  // After the name come the item count, the default item, a third field and the position, each
  // closed by "-". The first two cases ask for more items than the file holds; the fourth has
  // default item 3 of 2.
  const Case cases[] = {
      {.operand = "M.TXT-3-1-4-1-", .file = "T\rA\rB\r"},
      {.operand = "M.TXT-2-1-4-1-", .file = "T\rA\r"},
      {.operand = "NONE.TXT-2-1-4-1-", .file = "T\rA\rB\r"},
      {.operand = "M.TXT-2-3-4-1-", .file = "T\rA\rB\r"},
      {.operand = "M.TXT-22-1-4-1-", .file = "T\rA\rB\r"},
      {.operand = "M.TXT-2-1-8-1-", .file = "T\rA\rB\r"},
      {.operand = "M.TXT-2-1-4-4-", .file = "T\rA\rB\r"},
      {.operand = "M.TXT-2-1-4-1", .file = "T\rA\rB\r"},
      {.operand = "M.TXT,1234-2-1-4-1-", .file = "T\rA\rB\r"},
      {.operand = "M.TXT,-2-1-4-1-", .file = "T\rA\rB\r"},
      {.operand = "ABCDEFGHIJKLMNOPQRSTU-2-1-4-1-", .file = "T\rA\rB\r"},
      {.operand = "$X", .file = "T\rA\rB\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    MenuBench t;
    t.dir.Write("M.TXT", c.file);
    int below = 0;
    // No key is typed, so each refusal has to come without an answer from the user.
    EXPECT_EQ(t.RunMenu(c.operand, {}, below), 1);
    EXPECT_EQ(t.b.sys.platform.file_slots[4], 0) << "no file left open";
  }
}

TEST_F(MenuTest, ALastItemCutShortByTheEndIsTaken) {
  // No CR follows "B", so the end of the file has to complete the second item.
  dir.Write("M.TXT", "T\rA\rB");
  int below = 0;
  EXPECT_EQ(RunMenu("M.TXT-2-1-4-3-", {kKeyEnter}, below), 0);
  EXPECT_EQ(Item(2), "B");
  EXPECT_EQ(b.Text(0, 46, 1), "T") << "position 3 starts at column 47";
}

TEST_F(MenuTest, TheRegisterFormIsReadWhenTheCommandRuns) {
  dir.Write("M.TXT", "T\rA\rB\r");
  b.Add("WMEM", "R");
  const int menu = b.Add("KVMENU", "$R");
  for (int i = 0; i < 4; ++i) b.Add("BZ");
  b.Start();
  const std::string text = "M.TXT-2-2-4-1-";
  // The register is filled only after the command is stored, so the menu's file name and numbers
  // can come from nowhere but the register at run time.
  std::copy(text.begin(), text.end(), b.sys.script.registers.wm[0].begin());
  b.keyboard.Type(kKeyEsc);
  b.sys.script.program_counter = static_cast<std::uint16_t>(menu);
  RunStep(b.sys);
  EXPECT_EQ(b.sys.script.error, 0);
  EXPECT_EQ(b.sys.script.program_counter, menu + 3);
}

TEST_F(MenuTest, InCheckModeNoFileIsReadAndNothingShown) {
  b.Add("WMEM", "W");
  const ScreenSnapshot before = b.Snapshot();
  // The same missing file is an error when the command really runs; here only the form of the
  // operand counts.
  EXPECT_EQ(b.Call(b.Add("KVMENU", "NONE.TXT-2-2-4-1-"), true), 0);
  EXPECT_EQ(b.Call(b.Add("KVMENU", "$W"), true), 0) << "only the name is read";
  ExpectSameScreen(before, b.Snapshot());
  // A default item above the item count is refused in check mode too, since that needs no file.
  EXPECT_EQ(b.Call(b.Add("KVMENU", "NONE.TXT-2-3-4-1-"), true), 1);
}

}  // namespace
}  // namespace kvt::testing
