/*
 * Checks how questions with two answers read keys, draw themselves and treat the saved screen.
 * Keys are typed ahead into the fake keyboard, the call runs its modal loop to the end, and the
 * test then reads the answer, the cells still on the screen and the beeps. AskYesNo saves the
 * screen first and repeats the question after a wrong key, while AskQuestion makes one run and
 * does not judge the key. Putting the screen back is left to the caller, through RestoreScreen.
 */
#include "widgets/yes_no.h"

#include <gtest/gtest.h>

#include "console/windows.h"
#include "widgets/choice_list.h"
#include "widgets/dialog_bench.h"
#include "widgets/screen_save.h"

namespace kvt {
namespace {

using testing::DialogBench;

constexpr const char* kQuestion = " Does the local echo back?";

struct YesNoTest : ::testing::Test {
  DialogBench b;
};

TEST_F(YesNoTest, EnterOnNoAnswersTwo) {
  b.keyboard.Type(testing::kKeyDown);
  b.keyboard.Type(testing::kKeyEnter);
  EXPECT_EQ(AskYesNo(b.sys, kQuestion), '2');
  EXPECT_EQ(b.Text(2, 1, 11), "No  = 2    ");
  EXPECT_EQ(b.Attr(2, 1), 0x60);
  EXPECT_EQ(b.speaker.beeps(), 0);
}

TEST_F(YesNoTest, TypingADigitAnswersWithoutMovingTheBar) {
  b.keyboard.Type("2");
  EXPECT_EQ(AskYesNo(b.sys, kQuestion), '2');
  // The answer comes from the key and this value from the bar, so after a typed digit the two can
  // differ: here '2' and 1.
  EXPECT_EQ(b.sys.dialog.results.highlighted, 1);
  EXPECT_EQ(b.Attr(1, 1), 0x60);  // the bar still on "Yes = 1"
  EXPECT_EQ(b.Attr(2, 1), 0x0F);
  b.keyboard.Type("1");
  EXPECT_EQ(AskYesNo(b.sys, kQuestion), '1');
}

TEST_F(YesNoTest, AnotherKeyBeepsAndAsksAgain) {
  // The second round is drawn whole again: the bar back on item 1.
  b.keyboard.Type(testing::kKeyDown);
  b.keyboard.Type("5");
  b.keyboard.on_take = [this](int number, std::uint16_t) {
    // The third key taken is Enter, after Down and 5, so this looks at the screen of the second
    // round. Enter answers '1' there, although Down had moved the bar to item 2 in the first.
    if (number == 3) {
      EXPECT_EQ(b.Attr(1, 1), 0x60);
      EXPECT_EQ(b.Text(0, 0, 26), kQuestion);
    }
  };
  b.keyboard.Type(testing::kKeyEnter);
  EXPECT_EQ(AskYesNo(b.sys, kQuestion), '1');
  EXPECT_EQ(b.speaker.beeps(), 1);
}

TEST_F(YesNoTest, FunctionKeysAndLettersAreNotAnswers) {
  b.keyboard.Type(testing::kKeyF3);
  b.keyboard.Type("y");
  b.keyboard.Type("2");
  EXPECT_EQ(AskYesNo(b.sys, kQuestion), '2');
  EXPECT_EQ(b.speaker.beeps(), 2);
}

TEST_F(YesNoTest, EscapeAnswersEscape) {
  b.keyboard.Type(testing::kKeyEsc);
  EXPECT_EQ(AskYesNo(b.sys, kQuestion), kEsc);
  EXPECT_EQ(b.speaker.beeps(), 0);
}

TEST_F(YesNoTest, TheQuestionWindowStandsInTheQuestionShape) {
  b.FillTerminal();
  b.keyboard.Type("1");
  AskYesNo(b.sys, kQuestion);
  EXPECT_EQ(b.Text(0, 0, 26), kQuestion);
  EXPECT_EQ(b.Attr(0, 0), 0x20);  // frame colour 42: black on green
  EXPECT_EQ(b.Attr(3, 39), 0x20);
  EXPECT_NE(b.Attr(4, 0), 0x20);  // row 5 is the terminal's
  EXPECT_NE(b.Attr(0, 40), 0x20);
}

TEST_F(YesNoTest, AfterTheQuestionTheTerminalIsExactlyAsBefore) {
  for (std::uint16_t key : {std::uint16_t{'1'}, std::uint16_t{'2'}, testing::kKeyEsc}) {
    SCOPED_TRACE(key);
    DialogBench bench;
    bench.FillTerminal();
    const testing::ScreenSnapshot before = bench.Snapshot();
    // The wrong key brings a second round. Were the screen saved again for it, the saved copy
    // would hold the dialog and the comparison below would fail.
    bench.keyboard.Type("9");
    bench.keyboard.Type(testing::kKeyDown);
    bench.keyboard.Type(key);
    AskYesNo(bench.sys, kQuestion);
    RestoreScreen(bench.sys);
    testing::ExpectSameScreen(before, bench.Snapshot());
  }
}

TEST_F(YesNoTest, AHiddenCursorStaysHidden) {
  b.FillTerminal();
  b.Feed("\x1b[>5h");
  const testing::ScreenSnapshot before = b.Snapshot();
  b.keyboard.Type("1");
  AskYesNo(b.sys, kQuestion);
  RestoreScreen(b.sys);
  testing::ExpectSameScreen(before, b.Snapshot());
  EXPECT_FALSE(b.video.CursorVisible());
}

TEST_F(YesNoTest, ItemsGivenUsesTheCallersItemsAndLeavesTheSaveAlone) {
  b.FillTerminal();
  const testing::ScreenSnapshot before = b.Snapshot();
  SaveScreen(b.sys);
  b.Feed("\x1b[2J");  // the dialog's own screen, which is not to be saved
  b.keyboard.Type("2");
  // An item is 11 characters and a NUL, so the second starts 12 bytes in. The literal has to stay
  // split after \0: joined, \07 would be read as one octal escape and swallow the 7.
  EXPECT_EQ(AskTwoWay(b.sys, " Data bit selection",
                      "8 bit  = 1 \0"
                      "7 bit  = 2 "),
            '2');
  EXPECT_EQ(b.Text(1, 1, 11), "8 bit  = 1 ");
  EXPECT_EQ(b.Text(2, 1, 11), "7 bit  = 2 ");
  RestoreScreen(b.sys);
  testing::ExpectSameScreen(before, b.Snapshot());
}

TEST_F(YesNoTest, TheSecondQuestionWindow) {
  b.keyboard.Type("1");
  EXPECT_EQ(AskTwoWay(b.sys, " Is a hard flow control?", kYesNoItems, kSecondQuestion), '1');
  // Rows 8 to 11, columns 3 to 42, black on cyan.
  EXPECT_EQ(b.Text(7, 2, 24), " Is a hard flow control?");
  EXPECT_EQ(b.Attr(7, 2), 0x30);
  EXPECT_EQ(b.Attr(10, 41), 0x30);
  EXPECT_EQ(b.Text(8, 3, 11), "Yes = 1    ");
  EXPECT_EQ(b.Attr(8, 3), 0x60);
}

TEST_F(YesNoTest, AgainKeepsTheColourAndItemsOfTheCaller) {
  WindowRecord& w = b.sys.dialog.window;
  w.frame_colour = 62;
  w.items = "Odd  = 1   \0even = 2   ";
  w.item_stride = kQuestionItemStride;
  // kAgain takes the colour and the items from this record, but not the bar: item 2 is set here,
  // and Enter still answers '1'.
  w.current_item = 2;
  b.keyboard.Type(testing::kKeyEnter);
  EXPECT_EQ(AskQuestion(b.sys, QuestionMode::kAgain, " Setting of parity"), '1');
  EXPECT_EQ(b.Attr(0, 0), 0x60);  // 62: black on yellow
  EXPECT_EQ(b.Text(1, 1, 11), "Odd  = 1   ");
}

TEST_F(YesNoTest, AQuestionIsAnsweredByAnyKeyInOneRun) {
  b.keyboard.Type("5");
  EXPECT_EQ(AskQuestion(b.sys, QuestionMode::kFull, kQuestion), '5');
  EXPECT_EQ(b.speaker.beeps(), 0);
}

}  // namespace
}  // namespace kvt
