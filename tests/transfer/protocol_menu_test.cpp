/*
 * Runs ProtocolMenu on a DialogBench with scripted keys and checks the number it returns, 1 to 5
 * for a protocol or 0 for Esc. Keys are queued before the call, since the menu takes them until
 * one answers it. What it draws is read from the bench's screen, through a key hook while it waits
 * or directly after it returns.
 */
#include "transfer/protocol_menu.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "transfer/status_window.h"
#include "widgets/dialog_bench.h"
#include "widgets/screen_save.h"

namespace kvt {
namespace {

using testing::DialogBench;

// The keys are taken in order and the last one must be the answer. The list does not own its
// elements, so a copy of a case must not outlive the table.
struct KeysCase {
  const char* name;
  std::initializer_list<std::uint16_t> keys;
  std::uint8_t protocol;
};

TEST(ProtocolMenu, DigitsEnterAndEscAnswer) {
  const KeysCase cases[] = {
      {.name = "digit 1", .keys = {'1'}, .protocol = 1},
      {.name = "digit 3", .keys = {'3'}, .protocol = 3},
      {.name = "digit 5", .keys = {'5'}, .protocol = 5},
      {.name = "enter on the first line", .keys = {testing::kKeyEnter}, .protocol = 1},
      {.name = "down twice, enter",
       .keys = {testing::kKeyDown, testing::kKeyDown, testing::kKeyEnter},
       .protocol = 3},
      {.name = "up from the first wraps to the last",
       .keys = {testing::kKeyUp, testing::kKeyEnter},
       .protocol = 5},
      {.name = "page down, enter",
       .keys = {testing::kKeyPageDown, testing::kKeyEnter},
       .protocol = 5},
      {.name = "esc cancels", .keys = {testing::kKeyEsc}, .protocol = 0},
      {.name = "digits outside the list ask again", .keys = {'0', '6', '9', '2'}, .protocol = 2},
      {.name = "letters and function keys ask again",
       .keys = {'x', testing::kKeyF3, testing::kKeyF1, '4'},
       .protocol = 4},
      {.name = "a key that asks again keeps the bar",
       .keys = {testing::kKeyDown, 'q', testing::kKeyEnter},
       .protocol = 2},
      {.name = "esc after a key that asked again", .keys = {'z', testing::kKeyEsc}, .protocol = 0},
  };
  for (const KeysCase& c : cases) {
    DialogBench b;
    for (const std::uint16_t key : c.keys) b.keyboard.Type(key);
    EXPECT_EQ(ProtocolMenu(b.sys, kDownloadTitle), c.protocol) << c.name;
    // Shows that no key answered early: had '0' been accepted in '0', '6', '9', '2', three keys
    // would be left.
    EXPECT_EQ(b.keyboard.left(), 0u) << c.name;
  }
}

TEST(ProtocolMenu, ListsTheFiveProtocolsUnderTheTitle) {
  DialogBench b;
  std::vector<std::string> rows;
  b.keyboard.on_take = [&](int, std::uint16_t) {
    for (int r = 0; r < 8; ++r) rows.push_back(b.Text(r, 0, 40));
  };
  b.keyboard.Type(testing::kKeyEsc);
  EXPECT_EQ(ProtocolMenu(b.sys, kUploadTitle), 0);
  // Eight rows mean the hook ran exactly once, for the Esc; it also guards the indexing below.
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0].substr(0, 19), kUploadTitle);
  EXPECT_EQ(rows[1].substr(1, 27), "XMODEM    128 byte-SUM = 1 ");
  EXPECT_EQ(rows[2].substr(1, 27), "XMODEM    128 byte-CRC = 2 ");
  EXPECT_EQ(rows[3].substr(1, 27), "XMODEM   1024 byte-CRC = 3 ");
  EXPECT_EQ(rows[4].substr(1, 27), "YMODEM   1024 byte-CRC = 4 ");
  EXPECT_EQ(rows[5].substr(1, 27), "YMODEM-G 1024 byte-CRC = 5 ");
  // Rows 1 to 7 and columns 1 to 40: the bottom frame is row 7, and
  // nothing of the window reaches column 41.
  EXPECT_EQ(b.Attr(6, 39), b.Attr(0, 39));
  // Indices count from 0, so row 7 of the window is index 6 and index 7 lies just below it.
  EXPECT_NE(b.Attr(6, 39), b.Attr(7, 39));
}

TEST(ProtocolMenu, DrawsOverTheSavedScreenAndLeavesTheRestoreToTheCaller) {
  DialogBench b;
  b.FillTerminal();
  const testing::ScreenSnapshot before = b.Snapshot();
  SaveScreen(b.sys);
  b.keyboard.Type('3');
  EXPECT_EQ(ProtocolMenu(b.sys, kDownloadTitle), 3);
  EXPECT_EQ(b.Text(0, 0, 19), kDownloadTitle);
  // Checked before the restore, which would hide anything drawn right of the window.
  for (int c = 40; c < 80; ++c) EXPECT_TRUE(b.video.At(0, c) == before.cells[0][c]) << c;
  RestoreScreen(b.sys);
  testing::ExpectSameScreen(before, b.Snapshot());
}

}  // namespace
}  // namespace kvt
