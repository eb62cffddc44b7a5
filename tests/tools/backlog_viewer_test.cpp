// The backlog viewer on the headless system: the first page, moves and
// page moves that stop at the ends with a beep, the mark and the redraws,
// stored escape sequences shown as text, a picked line edited and sent,
// the save under a checked name, and the terminal screen given back as it
// was, with the bytes that came meanwhile still waiting.
#include "tools/backlog_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/hot_key.h"
#include "support/notice_board.h"
#include "support/unique_files.h"
#include "tools/backlog_viewer_bench.h"
#include "tools/line_editor.h"
#include "tools/observed_dos.h"
#include "widgets/screen_save.h"

namespace kvt::testing {
namespace {

struct BacklogViewerTest : ::testing::Test {
  ViewerBench b;
};

TEST_F(BacklogViewerTest, FirstPageShowsTheNewestLinesWithTheNewestLastAndHighlighted) {
  struct Case {
    const char* name;
    int lines;          // lines L00.. received, each ended by CR LF
    std::string after;  // then received without a line end: the newest line
    std::string top;    // row 0
    int newest_row;     // the row of the newest line, highlighted
  };
  const Case cases[] = {
      {.name = "empty", .lines = 0, .after = "", .top = "", .newest_row = 0},
      {.name = "three", .lines = 2, .after = "part", .top = "L00", .newest_row = 2},
      {.name = "a full page", .lines = 22, .after = "", .top = "L00", .newest_row = 22},
      {.name = "more than a page", .lines = 30, .after = "x", .top = "L08", .newest_row = 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerBench t;
    t.ReceiveLines(c.lines);
    t.ReceiveText(c.after);
    t.keyboard.on_take = [&](int, std::uint16_t) {
      EXPECT_EQ(t.Row(0), c.top);
      EXPECT_EQ(t.Row(c.newest_row), c.after);
      if (c.newest_row > 0) {
        EXPECT_EQ(t.Row(c.newest_row - 1), ViewerBench::LineText(c.lines - 1));
        EXPECT_EQ(t.Attr(0, 0), 0x0F) << "bright white";
      }
      for (int row = c.newest_row + 1; row < kStatusRow; ++row) EXPECT_EQ(t.Row(row), "") << row;
      EXPECT_EQ(t.HighlightedRow(), c.newest_row);
      EXPECT_EQ(t.Row(kStatusRow), kStatusText);
      EXPECT_EQ(t.Attr(kStatusRow, 0), 0x0B) << "bright cyan";
      EXPECT_TRUE(t.sys.console.cursor_hidden);
    };
    t.View({});
    EXPECT_EQ(t.speaker.beeps(), 0);
  }
}

TEST_F(BacklogViewerTest, MovesStopAtTheEndsWithABeep) {
  struct Case {
    const char* name;
    int lines;  // received, then the empty newest line
    std::vector<std::uint16_t> keys;
    int beeps;
    int row;               // the highlight afterwards
    std::string selected;  // the text on that row
    std::string top;       // row 0 afterwards
  };
  const Case cases[] = {
      {.name = "down on the newest",
       .lines = 3,
       .keys = {kKeyDown},
       .beeps = 1,
       .row = 3,
       .selected = "",
       .top = "L00"},
      {.name = "up to the oldest",
       .lines = 3,
       .keys = {kKeyUp, kKeyUp, kKeyUp},
       .beeps = 0,
       .row = 0,
       .selected = "L00",
       .top = "L00"},
      {.name = "up on the oldest",
       .lines = 3,
       .keys = {kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyDown},
       .beeps = 1,
       .row = 1,
       .selected = "L01",
       .top = "L00"},
      {.name = "up past the top row scrolls",
       .lines = 30,
       .keys = {kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp,
                kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp,
                kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp},
       .beeps = 0,
       .row = 0,
       .selected = "L06",
       .top = "L06"},
      {.name = "Page Up with ten lines above",
       .lines = 10,
       .keys = {kKeyPageUp},
       .beeps = 1,
       .row = 0,
       .selected = "L00",
       .top = "L00"},
      {.name = "Page Up with more than 21 above",
       .lines = 40,
       .keys = {kKeyPageUp},
       .beeps = 0,
       .row = 1,
       .selected = "L19",
       .top = "L18"},
      {.name = "Page Up, then Page Down back to the newest",
       .lines = 50,
       .keys = {kKeyPageUp, kKeyPageUp, kKeyPageDown, kKeyPageDown},
       .beeps = 0,
       .row = 22,
       .selected = "",
       .top = "L28"},
      {.name = "Page Down on the newest",
       .lines = 40,
       .keys = {kKeyUp, kKeyUp, kKeyPageDown},
       .beeps = 1,
       .row = 22,
       .selected = "",
       .top = "L18"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerBench t;
    t.ReceiveLines(c.lines);
    t.keyboard.on_take = [&](int number, std::uint16_t) {
      if (number != static_cast<int>(c.keys.size()) + 1) return;
      EXPECT_EQ(t.HighlightedRow(), c.row);
      EXPECT_EQ(t.Row(c.row), c.selected);
      EXPECT_EQ(t.Row(0), c.top);
      // The rows show the lines in order, one after the other.
      for (int row = 1; row < kStatusRow && !t.Row(row).empty(); ++row) {
        EXPECT_EQ(std::stoi(t.Row(row).substr(1)), std::stoi(t.Row(row - 1).substr(1)) + 1) << row;
      }
    };
    for (std::uint16_t key : c.keys) t.keyboard.Type(key);
    t.View({});
    EXPECT_EQ(t.speaker.beeps(), c.beeps);
  }
}

TEST_F(BacklogViewerTest, MarkOldestAndFirstPageRedrawFromTheirLineWithItSelected) {
  struct Case {
    const char* name;
    int lines;  // stored, each ended by CR
    std::vector<std::uint16_t> keys;
    std::string top;  // row 0, highlighted
    std::string second;
    int beeps;
  };
  const Case cases[] = {
      {.name = "F6, away, F10",
       .lines = 30,
       .keys = {kKeyUp, kKeyUp, kKeyUp, kKeyF6, kKeyPageUp, kKeyDown, kKeyF10},
       .top = "L27",
       .second = "L28",
       .beeps = 1},
      {.name = "F9 on a backlog that wrapped",
       .lines = 500,
       .keys = {kKeyF9},
       .top = "L69",
       .second = "L70",
       .beeps = 0},
      {.name = "F9, then F8",
       .lines = 60,
       .keys = {kKeyF9, kKeyF8},
       .top = "L38",
       .second = "L39",
       .beeps = 0},
      {.name = "Page Up to the oldest across the wrap",
       .lines = 600,
       .keys = {kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp,
                kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp,
                kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp},
       .top = "L169",
       .second = "L170",
       .beeps = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerBench t;
    t.StoreLines(c.lines);
    t.keyboard.on_take = [&](int number, std::uint16_t) {
      if (number != static_cast<int>(c.keys.size()) + 1) return;
      EXPECT_EQ(t.Row(0), c.top);
      EXPECT_EQ(t.Row(1), c.second);
      EXPECT_EQ(t.HighlightedRow(), 0);
    };
    for (std::uint16_t key : c.keys) t.keyboard.Type(key);
    t.View({});
    EXPECT_EQ(t.speaker.beeps(), c.beeps);
  }
}

TEST_F(BacklogViewerTest, MarkSurvivesTheViewerAndMovesOnWithTheStore) {
  b.StoreLines(40);
  b.View({kKeyUp, kKeyF6});
  const std::uint16_t marked = b.sys.backlog.backlog_mark;
  b.View({kKeyF9, kKeyF10});
  EXPECT_EQ(b.Row(0), "L39");
  EXPECT_EQ(b.HighlightedRow(), 0);
  // The marked line's slot is reused: the mark is on the oldest line then.
  b.StoreLines(432);
  EXPECT_NE(b.sys.backlog.backlog_mark, marked);
  b.View({kKeyF10});
  EXPECT_EQ(b.sys.backlog.backlog_mark, b.sys.backlog.oldest_line);
  EXPECT_EQ(b.Row(0), ViewerBench::LineText(1));
}

TEST_F(BacklogViewerTest, StoredEscapeSequenceIsShownAsTextWithoutColour) {
  b.ReceiveText("\x1b[31mred\x1b[0m\r\nplain\r\n\x1b[2Jlast");
  b.View({});
  EXPECT_EQ(b.Row(0), "^[31mred^[0m");
  EXPECT_EQ(b.Row(1), "plain");
  EXPECT_EQ(b.Row(2), "^[2Jlast");
  for (int c = 0; c < 12; ++c) EXPECT_EQ(b.Attr(0, c), 0x0F) << c;
  EXPECT_EQ(b.HighlightedRow(), 2);
  EXPECT_FALSE(b.sys.console.escapes_off) << "only while the viewer is open";
}

TEST_F(BacklogViewerTest, PickedLineIsEditedOnTheStatusLineAndSent) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> keys;  // after the viewer opened on "hello"
    std::string sent;
    bool stays;  // the viewer is still open after the keys
  };
  const Case cases[] = {
      {.name = "CR as it is", .keys = {kKeyEnter, kKeyEnter}, .sent = "hello\r", .stays = false},
      {.name = "CR after editing",
       .keys = {kKeyEnter, kKeyBackspace, kKeyBackspace, '!', kKeyEnter},
       .sent = "hel!\r",
       .stays = false},
      {.name = "cursor down sends and stays",
       .keys = {kKeyEnter, '1', kKeyDown, kKeyUp, kKeyEnter, '2', kKeyDown},
       .sent = "hello1\rwide open2\r",
       .stays = true},
      {.name = "ESC gives up",
       .keys = {kKeyEnter, 'x', kKeyEsc, kKeyUp},
       .sent = "",
       .stays = true},
      {.name = "a line cleared and typed anew",
       .keys = {kKeyEnter, kKeyHome, 'o', 'k', kKeyEnter},
       .sent = "ok\r",
       .stays = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerBench t;
    t.ReceiveText("wide open\r\nhello");
    for (std::uint16_t key : c.keys) t.keyboard.Type(key);
    t.keyboard.on_take = [&](int number, std::uint16_t) {
      if (number == 2) {
        // The field on the cleared status line, with the line in it.
        EXPECT_EQ(t.Row(kStatusRow).substr(0, 5), "hello");
        EXPECT_EQ(t.Attr(kStatusRow, 0), 0x0E) << "bright yellow";
        EXPECT_EQ(t.Attr(kStatusRow, 5), 0x10) << "the block cursor";
      }
      if (number == static_cast<int>(c.keys.size()) + 1) {
        EXPECT_EQ(t.Row(kStatusRow), kStatusText);
        EXPECT_EQ(t.sys.console.current_window, 4);
        EXPECT_TRUE(t.sys.console.cursor_hidden);
      }
    };
    if (c.stays) t.keyboard.Type(kKeyEsc);
    BacklogViewer(t.sys);
    EXPECT_EQ(t.keyboard.left(), 0U);
    EXPECT_EQ(t.Sent(), c.sent);
    EXPECT_EQ(t.speaker.beeps(), 0);
  }
}

// A Shift-JIS pair is two cells of its row and goes out whole; a line
// that filled up between the two bytes of a pair shows the lead at its end
// and the trail at the start of the next line, and the lone lead stays
// out of the edit field.
TEST_F(BacklogViewerTest, DoubleByteCharactersAreShownAndSentAsTheirBytes) {
  struct Case {
    const char* name;
    std::string received;
    std::vector<std::uint16_t> keys;
    std::string row0;  // the first row's cells
    std::string sent;
  };
  const std::string nichi = "\x93\xFA";  // 日
  const std::string cut = std::string(79, 'a') + nichi.substr(0, 1);
  const Case cases[] = {
      {.name = "a pair",
       .received = "ab" + nichi + "cd",
       .keys = {kKeyEnter, kKeyEnter},
       .row0 = "ab" + nichi + "cd",
       .sent = "ab" + nichi + "cd\r"},
      {.name = "a pair cut by the line's end",
       .received = cut + nichi.substr(1) + "b",
       .keys = {kKeyUp, kKeyEnter, kKeyEnter},
       .row0 = cut,
       .sent = std::string(79, 'a') + "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerBench t;
    t.ReceiveText(c.received);
    for (std::uint16_t key : c.keys) t.keyboard.Type(key);
    t.keyboard.on_take = [&](int number, std::uint16_t) {
      if (number == 1) {
        EXPECT_EQ(t.Row(0), c.row0);
      }
    };
    BacklogViewer(t.sys);
    EXPECT_EQ(t.keyboard.left(), 0U);
    EXPECT_EQ(t.Sent(), c.sent);
  }
}

TEST_F(BacklogViewerTest, SaveAsksAgainUntilTheNameIsADosName) {
  b.ReceiveText("first\r\nsecond");
  // A nine-letter base, a wildcard, a four-letter extension, a DOS name.
  b.keyboard.Type(kKeyF7);
  for (const char* name : {"ABCDEFGHI.TXT", "*.TXT", "A.TEXT", "BACK.TXT"}) {
    b.keyboard.Type(name);
    b.keyboard.Type(kKeyEnter);
  }
  std::vector<int> beeps;
  b.keyboard.on_take = [&](int number, std::uint16_t key) {
    if (key == kKeyEnter || key == kKeyEsc) beeps.push_back(b.speaker.beeps());
    if (number == 1) return;
    // Every name is typed on a status line that asks again from the start.
    if (b.Row(kStatusRow).starts_with("File name:")) return;
    EXPECT_EQ(key, kKeyEsc) << "the status line is back only after the save";
    EXPECT_EQ(b.Row(kStatusRow), kStatusText);
  };
  b.View({});
  // As each CR (and the last ESC) is taken: a beep for each name refused,
  // then one for the save.
  EXPECT_EQ(beeps, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(b.dir.Read("BACK.TXT"), "first\r\nsecond\r\n");
  EXPECT_FALSE(b.dir.Exists("ABCDEFGHI.TXT"));
  EXPECT_EQ(test::UniqueFilesIn(b.dir.path()), std::vector<std::string>{});
}

TEST_F(BacklogViewerTest, SaveFieldStartsBehindItsPromptAndEscapeGoesBack) {
  b.ReceiveText("text\r\n");
  b.keyboard.on_take = [&](int number, std::uint16_t) {
    if (number != 4) return;
    EXPECT_EQ(b.Row(kStatusRow), "File name:ab");
    EXPECT_EQ(b.Attr(kStatusRow, 0), 0x0B);
    EXPECT_EQ(b.Attr(kStatusRow, 10), 0x0E);
  };
  b.View({kKeyF7, 'a', 'b', kKeyEsc, kKeyUp});
  EXPECT_EQ(b.speaker.beeps(), 0);
  EXPECT_EQ(b.Row(kStatusRow), kStatusText);
  EXPECT_EQ(b.HighlightedRow(), 0) << "the viewer went on with the keys";
}

TEST_F(BacklogViewerTest, FailedSaveBeepsTwiceAndShowsDiscontinuedForAboutASecond) {
  b.ReceiveText("text\r\n");
  StatusWatch watch(b.video, "Discontinued");
  ASSERT_TRUE(b.machine.Attach(watch));
  b.keyboard.Type(kKeyF7);
  b.keyboard.Type("NODIR\\A.TXT");
  b.keyboard.Type(kKeyEnter);
  b.View({});
  b.machine.Detach(watch);
  EXPECT_EQ(b.speaker.beeps(), 2);
  EXPECT_TRUE(watch.seen);
  EXPECT_GE(watch.last - watch.first, 900 * host::kMilli);
  EXPECT_LE(watch.last - watch.first, 1300 * host::kMilli);
  const auto& flags = b.sys.platform.file_error_flags;
  EXPECT_TRUE(std::any_of(flags.begin() + 1, flags.end(), [](std::uint8_t f) { return f != 0; }))
      << "the cause is kept";
  EXPECT_EQ(b.Row(kStatusRow), kStatusText);
}

// The disk fills while the backlog is saved over an older file: that file
// stays as it was, "Discontinued" shows as for any failed save, and the
// notice names the file and the host's reason.
TEST_F(BacklogViewerTest, ASaveOnAFullDiskKeepsTheOldFileAndSaysWhy) {
  b.ReceiveText("first\r\nsecond");
  b.dir.Write("BACK.TXT", "the older save\r\n");
  b.observed.disk_room = 4;
  const NoticeBoard& notices = b.notices;
  StatusWatch watch(b.video, "Discontinued");
  ASSERT_TRUE(b.machine.Attach(watch));
  b.keyboard.Type(kKeyF7);
  b.keyboard.Type("BACK.TXT");
  b.keyboard.Type(kKeyEnter);
  b.View({});
  b.machine.Detach(watch);
  EXPECT_TRUE(watch.seen);
  EXPECT_EQ(b.speaker.beeps(), 2);
  EXPECT_EQ(b.dir.Read("BACK.TXT"), "the older save\r\n");
  EXPECT_EQ(test::UniqueFilesIn(b.dir.path()), std::vector<std::string>{});
  EXPECT_EQ(notices.notice, "BACK.TXT not saved: No space left on device");
}

// The viewer as the user opens it from the terminal, over a screen full of
// colours with a prompt of its own on the last row: after ESC everything is
// as it was, and what came on the line meanwhile waits for the terminal loop.
TEST_F(BacklogViewerTest, LeavingGivesTheTerminalScreenBackAsItWas) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> opening;
    std::uint8_t menu_item = 1;  // the menu opens on it
    bool line_editor = false;    // the one-line editor is open below the terminal
  };
  const Case cases[] = {
      {.name = "Page Up", .opening = {kKeyPageUp}},
      {.name = "Page Down", .opening = {kKeyPageDown}},
      {.name = "the menu's letter", .opening = {kKeyF1, 'p'}},
      {.name = "the menu's position",
       .opening = {kKeyF1, kKeyDown, kKeyDown, kKeyEnter},
       .menu_item = 8},  // Down twice: item 10, then "Backlog" at 12
      {.name = "over the line editor", .opening = {kKeyPageUp}, .line_editor = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerBench t;
    t.FillTerminal();
    t.ReceiveText("\x1b[33mone\r\ntwo\r\n\x1b[35;42mthree");
    t.sys.menu.menu_selection = c.menu_item;
    if (c.line_editor) OpenLineEditor(t.sys);
    const int three_row = c.line_editor ? 12 : 13;  // the editor took a row
    const ScreenSnapshot before = t.Snapshot();
    const bool no_wrap = t.sys.console.no_wrap;
    for (std::uint16_t key : c.opening) t.keyboard.Type(key);
    const std::vector<std::uint16_t> keys = {kKeyUp,  kKeyPageUp, kKeyF6,  kKeyF7, 'x',
                                             kKeyEsc, kKeyEnter,  kKeyEsc, kKeyF9, kKeyEsc};
    for (std::uint16_t key : keys) t.keyboard.Type(key);
    bool opened = false;
    t.keyboard.on_take = [&](int, std::uint16_t key) {
      if (key != kKeyUp || opened) return;
      opened = true;
      EXPECT_EQ(t.Row(kStatusRow), kStatusText);
      EXPECT_EQ(t.Row(2), "^[35;42mthree");
      t.Receive("late\r\n");
    };
    TerminalTurn(t.sys);
    EXPECT_TRUE(opened);
    EXPECT_EQ(t.keyboard.left(), 0U);
    ExpectSameScreen(before, t.Snapshot());
    EXPECT_FALSE(t.sys.console.escapes_off);
    EXPECT_EQ(t.sys.console.no_wrap, no_wrap) << "as the terminal had it";
    EXPECT_EQ(BacklogLineLength(t.sys.backlog, t.sys.backlog.current_line), 13)
        << "the bytes that came wait in the ring";
    while (TerminalTurn(t.sys)) {
    }
    EXPECT_EQ(t.Row(three_row).substr(0, 9), "threelate");
  }
}

TEST_F(BacklogViewerTest, WithoutTheScreenSaveTheViewerLeavesItsWindowsClosed) {
  b.ReceiveLines(3);
  b.View({kKeyUp});
  EXPECT_EQ(b.sys.console.open_windows, 0);
  EXPECT_EQ(b.sys.console.current_window, 0);
  EXPECT_EQ(b.sys.console.active_window.bottom, b.sys.console.terminal_window.bottom);
}

}  // namespace
}  // namespace kvt::testing
