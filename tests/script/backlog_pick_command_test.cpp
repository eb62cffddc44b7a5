// BLSET: the line the user picks in the backlog viewer, as edited, becomes
// the WM register's text; ESC leaves the register as it was, nothing is
// sent either way, the program's screen comes back, and the viewer opened
// later from the terminal sends its line again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/terminal_loop.h"
#include "tools/backlog_viewer_bench.h"

namespace kvt::testing {
namespace {

// A program with the WM register W and the M register N, and a backlog of
// two lines after the screen filled up.
struct PickBench : ViewerBench {
  PickBench() {
    Add("WMEM", "W");
    Add("MEM", "N");
    SetWm(1, "kept");
    FillTerminal();
    ReceiveText("first line\r\nsecond");
  }
};

TEST(BlsetTest, PickedLineAsEditedBecomesTheRegistersText) {
  const std::string full(80, 'f');
  struct Case {
    const char* name;
    std::string received{};  // after the bench's lines
    std::vector<std::uint16_t> keys;
    std::string stored;
  };
  const Case cases[] = {
      {.name = "CR on the line above",
       .keys = {kKeyUp, kKeyEnter, kKeyEnter},
       .stored = "first line"},
      {.name = "edited, then cursor down",
       .keys = {kKeyEnter, kKeyBackspace, '!', kKeyDown},
       .stored = "secon!"},
      {.name = "ESC in the field, then ESC",
       .keys = {kKeyEnter, 'x', kKeyEsc, kKeyEsc},
       .stored = "kept"},
      {.name = "ESC", .keys = {kKeyUp, kKeyEsc}, .stored = "kept"},
      {.name = "an empty line", .received = "\r\n", .keys = {kKeyEnter, kKeyEnter}, .stored = ""},
      // The edit field holds 79 of a full line's 80 bytes.
      {.name = "a full line",
       .received = "\r\n" + full,
       .keys = {kKeyUp, kKeyEnter, kKeyEnter},
       .stored = full.substr(0, 79)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickBench b;
    b.ReceiveText(c.received);
    const int blset = b.Add("BLSET", "W");
    const ScreenSnapshot before = b.Snapshot();
    for (std::uint16_t key : c.keys) b.keyboard.Type(key);
    EXPECT_EQ(b.Call(blset), 0);
    EXPECT_EQ(b.keyboard.left(), 0U);
    EXPECT_EQ(b.Wm(1), c.stored);
    EXPECT_EQ(b.Sent(), "");
    ExpectSameScreen(before, b.Snapshot());
    EXPECT_FALSE(b.sys.backlog_viewer.pick_mode) << "the pick ends with the command";
  }
}

TEST(BlsetTest, ViewerOpenedLaterFromTheTerminalSendsItsLine) {
  for (const bool cancelled : {true, false}) {
    SCOPED_TRACE(cancelled ? "after ESC" : "after a pick");
    PickBench b;
    const int blset = b.Add("BLSET", "W");
    if (cancelled) {
      b.keyboard.Type(kKeyEsc);
    } else {
      b.keyboard.Type(kKeyEnter);
      b.keyboard.Type(kKeyEnter);
    }
    EXPECT_EQ(b.Call(blset), 0);
    EXPECT_EQ(b.Wm(1), cancelled ? "kept" : "second");
    b.keyboard.Type(kKeyPageUp);
    b.keyboard.Type(kKeyUp);
    b.keyboard.Type(kKeyEnter);
    b.keyboard.Type(kKeyEnter);
    TerminalTurn(b.sys);
    EXPECT_EQ(b.keyboard.left(), 0U) << "CR sent the line and closed the viewer";
    EXPECT_EQ(b.Sent(), "first line\r");
    EXPECT_EQ(b.Wm(1), cancelled ? "kept" : "second");
  }
}

TEST(BlsetTest, NamesNoWmRegisterAndFailsWithoutOpeningTheViewer) {
  for (const char* operand : {"", "N", "Q", "W;"}) {
    SCOPED_TRACE(operand);
    PickBench b;
    const int blset = b.Add("BLSET", operand);
    b.keyboard.Type(kKeyEnter);
    b.keyboard.Type(kKeyEnter);
    EXPECT_EQ(b.Call(blset, true), 1) << "the check pass";
    EXPECT_EQ(b.Call(blset), 1);
    EXPECT_EQ(b.keyboard.left(), 2U) << "no key was read";
    EXPECT_EQ(b.Wm(1), "kept");
  }
}

}  // namespace
}  // namespace kvt::testing
