/*
 * Runs the list loop on keys queued beforehand and checks what it leaves in the results and in
 * video memory. Each test fills the window record, queues keys, calls ChoiceList, which returns
 * once a key has ended the list, and then looks at the outcome. The record and the results live in
 * the bench's system, so a second round in the same test has to set them up again. Item numbers
 * count from 1, while rows and columns given to the bench count from 0.
 */
#include "widgets/choice_list.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "widgets/dialog_bench.h"
#include "widgets/dialog_window.h"
#include "widgets/yes_no.h"

namespace kvt {
namespace {

using testing::DialogBench;

// Each entry is ten characters and a NUL, so a stride of 11 leads from one to the next: item 3
// starts at byte 22. The last entry's NUL is the literal's own terminator. A text of another
// length would shift all the items after it.
constexpr char kNineItems[] =
    "one    = 1\0"
    "two    = 2\0"
    "three  = 3\0"
    "four   = 4\0"
    "five   = 5\0"
    "six    = 6\0"
    "seven  = 7\0"
    "eight  = 8\0"
    "nine   = 9";

// Every test gets a fresh bench, and the bench's destructor fails a test whose list waited for
// more keys than were queued.
struct ChoiceListTest : ::testing::Test {
  DialogBench b;

  // A list in the question window (rows 1 to 4, columns 1 to 40).
  void SetUpList(const char* items, std::uint8_t stride, std::uint8_t count,
                 WindowShape shape = kQuestionShape) {
    SetWindow(b.sys, shape, 42, " Pick one");
    WindowRecord& w = b.sys.dialog.window;
    w.items = items;
    w.item_stride = stride;
    w.item_count = count;
    // With offset 0 item 1 stands on the first inner row, so item n is on screen row n when the
    // window's top edge is row 0.
    w.item_offset = 0;
    // The range the highlight may move in, both ends included; here it is the whole list, and
    // tests narrow it afterwards.
    w.first_item = 1;
    w.last_item = count;
    w.current_item = 1;
    w.no_wrap = 0;
    ResetChoice(b.sys);
  }
  // Has to come before ChoiceList: the call does not return until a key ends the list, so nothing
  // can be typed in between.
  void Keys(std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t k : keys) b.keyboard.Type(k);
  }
};

// The key list only refers to an array. Written in braces within the case, that array lives as
// long as the case does; assigning a temporary list later would leave it dangling.
struct MoveCase {
  const char* name;
  std::initializer_list<std::uint16_t> keys;
  std::uint8_t answer;
};

TEST_F(ChoiceListTest, UpAndDownMoveAndWrapOverTwoItems) {
  const MoveCase cases[] = {
      {"up on the first wraps to the second", {testing::kKeyUp, testing::kKeyEnter}, '2'},
      {"down on the second wraps to the first",
       {testing::kKeyDown, testing::kKeyDown, testing::kKeyEnter},
       '1'},
      {"down moves one", {testing::kKeyDown, testing::kKeyEnter}, '2'},
      {"up twice comes back", {testing::kKeyUp, testing::kKeyUp, testing::kKeyEnter}, '1'},
      {"enter at once", {testing::kKeyEnter}, '1'},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpList(kYesNoItems, kQuestionItemStride, 2);
    Keys(c.keys);
    EXPECT_EQ(ChoiceList(b.sys), 0);
    EXPECT_EQ(b.sys.dialog.results.chosen_by_enter, 1);
    EXPECT_EQ(ChoiceAnswer(b.sys), c.answer);
    // The answer after Enter is the item's digit as a character, so '2' - '0' gives the
    // highlighted item 2.
    EXPECT_EQ(b.sys.dialog.results.highlighted, c.answer - '0');
  }
}

TEST_F(ChoiceListTest, DrawsFrameTitleItemsAndTheBar) {
  SetUpList(kYesNoItems, kQuestionItemStride, 2);
  Keys({testing::kKeyDown, testing::kKeyEnter});
  ChoiceList(b.sys);
  // Frame colour 42 is black on green; the title stands on the top edge.
  EXPECT_EQ(b.Text(0, 0, 10), " Pick one ");
  for (int c = 0; c < 40; ++c) {
    EXPECT_EQ(b.Attr(0, c), 0x20) << c;
    EXPECT_EQ(b.Attr(3, c), 0x20) << c;
  }
  // The left and right edges are coloured blanks like the top and bottom ones, hence the same
  // attribute on all four sides.
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(b.Attr(r, 0), 0x20) << r;
    EXPECT_EQ(b.Attr(r, 39), 0x20) << r;
  }
  EXPECT_EQ(b.Text(1, 1, 11), "Yes = 1    ");
  EXPECT_EQ(b.Text(2, 1, 11), "No  = 2    ");
  // The bar is on item 2 across the inner width, black on yellow.
  for (int c = 1; c <= 38; ++c) {
    EXPECT_EQ(b.Attr(1, c), 0x0F) << c;
    EXPECT_EQ(b.Attr(2, c), 0x60) << c;
  }
  // The bottom edge holds blanks between its corners, so no third item was drawn over it.
  EXPECT_EQ(b.Text(3, 1, 38), std::string(38, ' '));
  EXPECT_EQ(b.Attr(0, 40), 0x07);  // outside the window nothing changed
}

TEST_F(ChoiceListTest, BrightBackgroundBrightensTheBar) {
  b.sys.startup.bright_background = 1;
  SetUpList(kYesNoItems, kQuestionItemStride, 2);
  Keys({testing::kKeyEnter});
  ChoiceList(b.sys);
  // The bright background sets the top bit of the attribute: 0x60 becomes 0xE0 for the bar, and
  // 0x20 becomes 0xA0 for the frame.
  EXPECT_EQ(b.Attr(1, 5), 0xE0);
  EXPECT_EQ(b.Attr(0, 5), 0xA0);  // the frame too: reverse video
}

TEST_F(ChoiceListTest, FunctionKeysEndTheListAsTypedKeys) {
  struct Case {
    std::uint16_t key;
    std::uint8_t typed;
  };
  // F1 leaves nothing after the prefix: the typed key is the prefix itself.
  for (const Case& c :
       {Case{testing::kKeyF1, 0x1C}, Case{testing::kKeyF3, 'F'}, Case{'7', '7'}, Case{'a', 'a'}}) {
    SCOPED_TRACE(c.typed);
    SetUpList(kYesNoItems, kQuestionItemStride, 2);
    Keys({c.key});
    // Zero is returned for a typed key just as for Enter; chosen_by_enter tells the two apart.
    EXPECT_EQ(ChoiceList(b.sys), 0);
    EXPECT_EQ(b.sys.dialog.results.chosen_by_enter, 0);
    EXPECT_EQ(b.sys.dialog.results.typed_key, c.typed);
    EXPECT_EQ(ChoiceAnswer(b.sys), c.typed);
    // No second byte of a function key may stay behind, or the next reader would take it for a key
    // of its own.
    EXPECT_EQ(b.sys.console.pending_key_byte, 0);
  }
}

TEST_F(ChoiceListTest, PageKeysJumpToTheEnds) {
  SetUpList(kNineItems, 11, 9, kListShape);
  Keys({testing::kKeyPageDown, testing::kKeyEnter});
  ChoiceList(b.sys);
  EXPECT_EQ(ChoiceAnswer(b.sys), '9');
  EXPECT_EQ(b.Attr(9, 10), 0x60);  // item 9 on the last inner row

  SetUpList(kNineItems, 11, 9, kListShape);
  // Starting in the middle shows that Page Up goes to the first item and not just one up, which
  // would give '4'.
  b.sys.dialog.window.current_item = 5;
  Keys({testing::kKeyPageUp, testing::kKeyEnter});
  ChoiceList(b.sys);
  EXPECT_EQ(ChoiceAnswer(b.sys), '1');
}

TEST_F(ChoiceListTest, TheHighlightStaysInsideFirstAndLastItem) {
  SetUpList(kNineItems, 11, 9, kListShape);
  // The reference stays good through the second SetUpList, which refills the same record. That
  // call also resets the range to 1 to 9, so the narrower one is set again after it.
  WindowRecord& w = b.sys.dialog.window;
  w.first_item = 3;
  w.last_item = 6;
  w.current_item = 3;
  Keys({testing::kKeyUp, testing::kKeyEnter});
  ChoiceList(b.sys);
  // Up on item 3 wraps to 6, the end of the allowed range, not to item 9 or item 2.
  EXPECT_EQ(ChoiceAnswer(b.sys), '6');

  SetUpList(kNineItems, 11, 9, kListShape);
  w.first_item = 3;
  w.last_item = 6;
  w.current_item = 6;
  Keys({testing::kKeyDown, testing::kKeyEnter});
  ChoiceList(b.sys);
  EXPECT_EQ(ChoiceAnswer(b.sys), '3');
}

TEST_F(ChoiceListTest, NoWrapEndsTheListAtEitherEnd) {
  SetUpList(kNineItems, 11, 9, kListShape);
  b.sys.dialog.window.no_wrap = 1;
  // No Enter follows: the list has to end by itself on this key, otherwise the keyboard runs dry
  // and the test fails.
  Keys({testing::kKeyUp});
  EXPECT_EQ(ChoiceList(b.sys), 0);
  // The code tells the caller which end was left: 0xAE above the first item, 0xAD below the last.
  // The highlight stays on the end item.
  EXPECT_EQ(ChoiceAnswer(b.sys), 0xAE);
  EXPECT_EQ(b.sys.dialog.results.highlighted, 1);

  SetUpList(kNineItems, 11, 9, kListShape);
  b.sys.dialog.window.no_wrap = 1;
  Keys({testing::kKeyPageDown, testing::kKeyDown});
  EXPECT_EQ(ChoiceList(b.sys), 0);
  EXPECT_EQ(ChoiceAnswer(b.sys), 0xAD);
  EXPECT_EQ(b.sys.dialog.results.highlighted, 9);
}

TEST_F(ChoiceListTest, EscapeEndsTheListWithEscape) {
  SetUpList(kYesNoItems, kQuestionItemStride, 2);
  Keys({testing::kKeyDown, testing::kKeyEsc});
  EXPECT_EQ(ChoiceList(b.sys), kEsc);
  EXPECT_EQ(ChoiceAnswer(b.sys), kEsc);
  EXPECT_EQ(b.sys.dialog.results.chosen_by_enter, 0);
}

TEST_F(ChoiceListTest, FrameDrawnRedrawsOnlyTheBar) {
  SetUpList(kYesNoItems, kQuestionItemStride, 2);
  Keys({testing::kKeyEnter});
  ChoiceList(b.sys);
  // A mark in the row of item 2, in a colour the list does not use, shows which part of the cell
  // the second run writes.
  b.video.Put(2, 3, host::Cell{'#', 0x4F});
  // Clears the first run's Enter and highlight, so the answer below can only come from the second
  // run.
  b.sys.dialog.results = ChoiceResults{};
  b.sys.dialog.window.frame_drawn = 1;
  Keys({testing::kKeyDown, testing::kKeyEnter});
  ChoiceList(b.sys);
  EXPECT_EQ(ChoiceAnswer(b.sys), '2');
  EXPECT_EQ(b.video.At(2, 3).ch, '#');  // the items were not written again
  EXPECT_EQ(b.Attr(2, 3), 0x60);        // but the bar was
}

TEST_F(ChoiceListTest, HeaderAndItemOffsetPlaceTheItemsBelowIt) {
  SetWindow(b.sys, kSettingsShape, 12, " RS-232C Setting");
  WindowRecord& w = b.sys.dialog.window;
  w.header = "B9600-C8-S1-PNO-XN\r\n";
  w.items = kYesNoItems;
  w.item_stride = kQuestionItemStride;
  w.item_count = 2;
  // One row is kept for the header: it is on row 10, item 1 on row 11 and item 2 on row 12.
  w.item_offset = 1;
  w.first_item = 1;
  w.last_item = 2;
  w.current_item = 2;
  ResetChoice(b.sys);
  Keys({testing::kKeyEnter});
  ChoiceList(b.sys);
  // Rows 10 to 18 and columns 30 to 69 counted from 1.
  EXPECT_EQ(b.Text(9, 29, 16), " RS-232C Setting");
  EXPECT_EQ(b.Text(10, 30, 19), "B9600-C8-S1-PNO-XN ");  // the line end is not drawn
  EXPECT_EQ(b.Text(11, 30, 11), "Yes = 1    ");
  EXPECT_EQ(b.Text(12, 30, 11), "No  = 2    ");
  EXPECT_EQ(b.Attr(12, 30), 0x60);
  EXPECT_EQ(b.Attr(10, 30), 0x0F);
  EXPECT_EQ(b.Attr(9, 29), 0x10);  // frame colour 12: black on blue
}

}  // namespace
}  // namespace kvt
