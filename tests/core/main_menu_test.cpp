/*
 * These tests play a user at the main menu: keys with arrival times go into a bench's keyboard,
 * turns of the terminal loop take them, and the screen, beeps and option fields are judged. A hook
 * on the keyboard looks at the screen as a chosen key is taken, so what it sees is the work of the
 * keys before that one. Many tests also compare a snapshot from before the keys with the screen at
 * the end, since a closed menu or dialog must leave the terminal as it was. Tests with a table
 * build a new bench for each case, so key numbers, beeps and options start afresh.
 */
#include "core/main_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "core/hot_key.h"
#include "core/terminal_loop.h"
#include "platform/file_errors.h"
#include "platform/file_slots.h"
#include "widgets/dialog_bench.h"

namespace kvt {
namespace {

using testing::DialogBench;

constexpr const char* kMenuTitle = "  KVT900ZX Ver.R1.02b  main menu";
constexpr std::uint8_t kBar = 0x60;     // black on yellow
constexpr std::uint8_t kNormal = 0x0F;  // bright white on black

// Screen row (from 0) and first column of a menu item.
int Row(int item) {
  // Items are numbered across and then down, two to a row below the title: items 1 and 2 both give
  // row 1, and item 21 gives (21 + 1) / 2 = 11.
  return (item + 1) / 2;
}
int Column(int item) {
  // Odd items stand in the left column and even ones in the right, so a step down a column changes
  // the number by 2 and a step across by 1.
  return item % 2 == 1 ? 1 : 41;
}

// Turns of the terminal loop, sleeping as the loop does when a turn finds
// nothing, until every key typed is taken.
void RunKeys(DialogBench& bench) {
  // The loop stops once the last key is taken, so a test must end its keys with one that closes
  // whatever is open; otherwise the final screen still shows the menu or dialog.
  while (bench.keyboard.left() > 0) {
    if (!TerminalTurn(bench.sys)) bench.machine.Idle();
  }
}

struct MainMenuTest : ::testing::Test {
  DialogBench b;
  // Arrival time of the last key typed. It keeps rising over several calls of Keys, so a second
  // batch is stamped later than the first: after five keys it is 250 ms, and the sixth comes at
  // 300 ms.
  host::Nanos next = 0;

  void SetUp() override { b.FillTerminal(); }

  // Keys typed one after another, 50 ms apart, as a user types: the key
  // after F1 is not yet there when the hot key looks for its letter.
  void Keys(std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t k : keys) b.keyboard.Type(k, next += 50 * host::kMilli);
  }
  // The terminal loop until every key typed is taken.
  void Turn() { RunKeys(b); }
  // The item the bar stands on, judged from the screen; 0 when none.
  int Highlighted() const {
    int found = 0;
    for (int item = 1; item <= kMenuItems; ++item) {
      // The first cell of an item is enough to tell whether the bar is on it.
      if (b.Attr(Row(item), Column(item)) != kBar) continue;
      EXPECT_EQ(found, 0) << "two items highlighted";
      found = item;
    }
    return found;
  }
  bool MenuShown() const { return b.Text(0, 0, 32) == kMenuTitle; }
  // Runs the check while the key with the given number is taken.
  void AtKey(int number, std::function<void()> check) {
    // The count runs over the life of the bench, not from this call, so keys of earlier batches
    // must be added in. Setting a check replaces the one before. A number that is never reached
    // runs no check and fails nothing, so a test that must know it ran sets a flag and looks at it
    // afterwards.
    b.keyboard.on_take = [number, check](int taken, std::uint16_t) {
      if (taken == number) check();
    };
  }
};

TEST_F(MainMenuTest, DrawsTheMenuWindow) {
  Keys({testing::kKeyF1, testing::kKeyEsc});
  // Key 1 is F1 and key 2 is Esc, so the check sees the menu just before Esc closes it.
  AtKey(2, [this] {
    EXPECT_TRUE(MenuShown());
    EXPECT_EQ(b.Attr(0, 0), 0x30);    // black on cyan frame
    EXPECT_EQ(b.Attr(12, 79), 0x30);  // rows 1 to 13
    EXPECT_NE(b.Attr(13, 0), 0x30);
    EXPECT_EQ(b.Attr(5, 39), 0x30);  // the separator
    EXPECT_EQ(b.Attr(5, 40), 0x30);
    EXPECT_EQ(b.Text(1, 1, 27), "End of KVT900ZX       = [Z]");
    EXPECT_EQ(b.Text(1, 41, 27), "12 Line editor        = [K]");
    EXPECT_EQ(b.Text(11, 1, 27), "local echoback select = [J]");
    // The place of item 20, which is blank; the highlight must not be able to land here.
    EXPECT_EQ(b.Text(10, 41, 27), std::string(27, ' '));
    EXPECT_EQ(b.Attr(3, 1), kNormal);
    EXPECT_EQ(Highlighted(), 1);
    EXPECT_EQ(b.Attr(1, 38), kBar);  // the bar spans columns 2 to 39
    EXPECT_TRUE(b.sys.console.cursor_hidden);
  });
  Turn();
}

TEST_F(MainMenuTest, EscapeClosesTheMenuAndTheScreenIsAsBefore) {
  const testing::ScreenSnapshot before = b.Snapshot();
  Keys({testing::kKeyF1, testing::kKeyEsc});
  Turn();
  testing::ExpectSameScreen(before, b.Snapshot());
  EXPECT_EQ(b.sys.menu.menu_shown, 0);
}

TEST_F(MainMenuTest, OpensOnTheItemUsedLast) {
  Keys({testing::kKeyF1, testing::kKeyDown, testing::kKeyDown, testing::kKeyRight,
        testing::kKeyEsc});
  Turn();
  Keys({testing::kKeyF1, testing::kKeyEsc});
  // The first batch moves 1, 3, 5 and then right to 6, and uses up five keys. F1 of the second
  // batch is therefore key 6 and its Esc key 7.
  AtKey(7, [this] { EXPECT_EQ(Highlighted(), 6); });
  Turn();
  EXPECT_EQ(b.sys.menu.menu_selection, 6);
}

// Up and Down follow one ring: down the odd items 1 to 21, on to 2, down the even items to 18, and
// back to 1. Left and Right stay in the row and beep where the neighbour is blank.
TEST_F(MainMenuTest, MovesOfTheHighlight) {
  struct Case {
    std::uint8_t from;
    std::uint16_t key;
    std::uint8_t to;
    int beeps;
  };
  const Case cases[] = {
      {1, testing::kKeyUp, 18, 0},      // Up on the first item: "Help"
      {21, testing::kKeyDown, 2, 0},    // Down on the last left item: "12 Line editor"
      {18, testing::kKeyDown, 1, 0},    // the end of the right column: the top
      {2, testing::kKeyUp, 21, 0},      // and back
      {5, testing::kKeyDown, 7, 0},     // down the column
      {8, testing::kKeyUp, 6, 0},       // up the column
      {3, testing::kKeyRight, 4, 0},    // across the row
      {4, testing::kKeyLeft, 3, 0},     // and back
      {19, testing::kKeyRight, 19, 1},  // item 20 is blank: beep, stays
      {21, testing::kKeyLeft, 21, 1},   // item 22 is blank too
      {17, testing::kKeyDown, 19, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    DialogBench bench;
    // The menu opens on the stored selection, so each case starts on its item without any moves to
    // get there.
    bench.sys.menu.menu_selection = c.from;
    bench.keyboard.Type(testing::kKeyF1, 50 * host::kMilli);
    bench.keyboard.Type(c.key, 100 * host::kMilli);
    bench.keyboard.Type(testing::kKeyEsc, 150 * host::kMilli);
    int highlighted = 0;
    bench.keyboard.on_take = [&](int taken, std::uint16_t) {
      // F1 is key 1 and the move key 2; at Esc, key 3, the bar stands where the move put it.
      if (taken != 3) return;
      for (int item = 1; item <= kMenuItems; ++item) {
        if (bench.Attr(Row(item), Column(item)) == kBar) highlighted = item;
      }
    };
    RunKeys(bench);
    EXPECT_EQ(highlighted, c.to);
    // Esc keeps the new position in the stored selection as well, and not only on the screen.
    EXPECT_EQ(bench.sys.menu.menu_selection, c.to);
    EXPECT_EQ(bench.speaker.beeps(), c.beeps);
  }
}

TEST_F(MainMenuTest, FunctionKeyThreeOpensTheSettingsDialogWithoutTheMenu) {
  const testing::ScreenSnapshot before = b.Snapshot();
  Keys({testing::kKeyF3, testing::kKeyEsc});
  AtKey(2, [this] {
    EXPECT_EQ(b.Text(9, 29, 16), " RS-232C Setting");
    EXPECT_FALSE(MenuShown());
  });
  Turn();
  testing::ExpectSameScreen(before, b.Snapshot());
}

// F3 counts as one key taken although it also causes a beep, so Esc is key 3 here.
TEST_F(MainMenuTest, FunctionKeyInTheMenuBeepsForItsPrefixAndChoosesItsLetter) {
  Keys({testing::kKeyF1, testing::kKeyF3, testing::kKeyEsc});
  AtKey(3, [this] {
    EXPECT_EQ(b.Text(9, 29, 16), " RS-232C Setting");
    EXPECT_FALSE(MenuShown());  // restored before the dialog
  });
  Turn();
  EXPECT_EQ(b.speaker.beeps(), 1);
}

TEST_F(MainMenuTest, QuitQuestionNoReturnsToTheTerminal) {
  const testing::ScreenSnapshot before = b.Snapshot();
  Keys({testing::kKeyF1, 'z', '2'});
  AtKey(3, [this] {
    EXPECT_EQ(b.Text(0, 0, 14), " KVT900ZX end?");
    EXPECT_EQ(b.Text(1, 1, 11), "Yes = 1    ");
    // Asked over the menu.
    EXPECT_EQ(b.Text(5, 1, 14), "End of program");
  });
  Turn();
  EXPECT_FALSE(b.sys.core.shutdown_done);
  testing::ExpectSameScreen(before, b.Snapshot());
}

TEST_F(MainMenuTest, KeysTypedAheadOfTheMenuAreReadByTheMenu) {
  // All at once, as a key file or a paste gives them: the letter after F1
  // still goes to the menu, which takes "z" as "Z".
  for (std::uint16_t k : {testing::kKeyF1, std::uint16_t{'z'}, std::uint16_t{'2'}}) {
    b.keyboard.Type(k);
  }
  AtKey(3, [this] { EXPECT_EQ(b.Text(0, 0, 14), " KVT900ZX end?"); });
  Turn();
  // No beep shows that neither letter was refused on its way.
  EXPECT_EQ(b.speaker.beeps(), 0);
  EXPECT_FALSE(b.sys.core.shutdown_done);
}

TEST_F(MainMenuTest, QuitQuestionYesShowsTheEndBannerAndEndsTheLoop) {
  Keys({testing::kKeyF1, 'z', '1'});
  // The loop itself runs here in place of single turns, because its return after the answer is
  // part of what is tested.
  TerminalLoop(b.sys);
  EXPECT_TRUE(b.sys.core.shutdown_done);
  EXPECT_EQ(b.Row(0), " KVT900ZX Ver.R1.02b (2001/04/01)  END");
  // Row leaves off trailing blanks and Text keeps them, so this also checks the blank after END.
  EXPECT_EQ(b.Text(0, 0, 39), " KVT900ZX Ver.R1.02b (2001/04/01)  END ");
  EXPECT_EQ(b.Attr(0, 0), 0x60);
  EXPECT_EQ(b.Row(1), "");
  EXPECT_FALSE(b.sys.console.cursor_hidden);
  EXPECT_FALSE(b.line.dtr());  // the port given back
}

TEST_F(MainMenuTest, EnterChoosesTheHighlightedItem) {
  b.sys.menu.menu_selection = 21;
  // Item 21 is the one marked [J], so Enter on it must ask the same question as the letter J.
  Keys({testing::kKeyF1, testing::kKeyEnter, '1'});
  AtKey(3, [this] { EXPECT_EQ(b.Text(0, 0, 26), " Does the local echo back?"); });
  Turn();
  EXPECT_EQ(b.sys.terminal.local_echo, 1);
  EXPECT_EQ(b.sys.menu.menu_by_position, 1);
}

TEST_F(MainMenuTest, OptionPromptsSetAndClearTheirOptions) {
  struct Case {
    const char* name;
    std::uint16_t letter;
    std::initializer_list<std::uint16_t> answers;
    // A pointer to member lets one table cover options held in different fields; each case sets
    // and reads just the one it names.
    std::uint8_t TerminalOptions::*field;
    std::uint8_t start;
    std::uint8_t after;
    const char* question;
  };
  const Case cases[] = {
      {"echo on", 'j', {'1'}, &TerminalOptions::local_echo, 0, 1, " Does the local echo back?"},
      {"echo off", 'J', {'2'}, &TerminalOptions::local_echo, 1, 0, " Does the local echo back?"},
      {"echo ESC",
       'j',
       {testing::kKeyEsc},
       &TerminalOptions::local_echo,
       1,
       1,
       " Does the local echo back?"},
      {"keys sent",
       'i',
       {'1'},
       &TerminalOptions::key_send_off,
       1,
       0,
       " Is the key input transmitted?"},
      {"keys not sent",
       'i',
       {'2'},
       &TerminalOptions::key_send_off,
       0,
       1,
       " Is the key input transmitted?"},
      {"kanji BS",
       'r',
       {'1'},
       &TerminalOptions::kanji_bs_double,
       0,
       1,
       " Kanji deleted is two BS?"},
      {"kanji BS off",
       'r',
       {'2'},
       &TerminalOptions::kanji_bs_double,
       1,
       0,
       " Kanji deleted is two BS?"},
      {"received CR",
       'h',
       {'1', '2'},
       &TerminalOptions::lf_after_received_cr,
       0,
       1,
       " LF added to reception CR?"},
      {"sent CR",
       'h',
       {'2', '1'},
       &TerminalOptions::lf_after_sent_cr,
       0,
       1,
       " LF added to reception CR?"},
      {"CR+LF ESC first",
       'h',
       {testing::kKeyEsc},
       &TerminalOptions::lf_after_sent_cr,
       1,
       1,
       " LF added to reception CR?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench bench;
    bench.FillTerminal();
    const testing::ScreenSnapshot before = bench.Snapshot();
    bench.sys.terminal.*c.field = c.start;
    host::Nanos at = 50 * host::kMilli;
    bench.keyboard.Type(testing::kKeyF1, at);
    bench.keyboard.Type(c.letter, at += 50 * host::kMilli);
    for (std::uint16_t k : c.answers) bench.keyboard.Type(k, at += 50 * host::kMilli);
    std::string asked;
    bench.keyboard.on_take = [&](int taken, std::uint16_t) {
      // Key 3 is the first answer, after F1 and the letter, so for 'h' this reads the first of its
      // two questions. The second is checked in the next test.
      if (taken == 3) asked = bench.Text(0, 0, static_cast<int>(std::string(c.question).size()));
    };
    RunKeys(bench);
    EXPECT_EQ(asked, c.question);
    EXPECT_EQ(bench.sys.terminal.*c.field, c.after);
    testing::ExpectSameScreen(before, bench.Snapshot());
  }
}

TEST_F(MainMenuTest, CrLfAsksTheSecondQuestionOverTheFirst) {
  Keys({testing::kKeyF1, 'h', '1', '1'});
  // Key 4 is the second answer; by then the first has been given and row 0 holds the new question.
  AtKey(4, [this] { EXPECT_EQ(b.Text(0, 0, 22), " LF added to sends CR?"); });
  Turn();
  EXPECT_EQ(b.sys.terminal.lf_after_received_cr, 1);
  EXPECT_EQ(b.sys.terminal.lf_after_sent_cr, 1);
}

TEST_F(MainMenuTest, LettersWithoutAnActionBeepAndKeepTheMenu) {
  Keys({testing::kKeyF1, 't', 'x', '5', testing::kKeyEsc});
  AtKey(5, [this] { EXPECT_TRUE(MenuShown()); });
  // Typing only queues the keys, so the screen is still untouched here, before the first turn.
  const testing::ScreenSnapshot before = b.Snapshot();
  Turn();
  // One beep each for 't', 'x' and '5'.
  EXPECT_EQ(b.speaker.beeps(), 3);
  testing::ExpectSameScreen(before, b.Snapshot());
}

TEST_F(MainMenuTest, FunctionKeyTenOpensTheDosMenuAndEscapeGivesTheScreenBack) {
  const testing::ScreenSnapshot before = b.Snapshot();
  Keys({0x4400, testing::kKeyEsc});  // F10: the DOS menu
  AtKey(2, [this] {
    EXPECT_EQ(b.Text(0, 0, 42), " DOS" + std::string(38, ' '));
    EXPECT_EQ(b.Row(1).substr(0, 8), " MS-DOS ");
  });
  Turn();
  EXPECT_EQ(b.speaker.beeps(), 0);
  testing::ExpectSameScreen(before, b.Snapshot());
}

TEST_F(MainMenuTest, BinaryTransfersOpenTheirProtocolMenuOverTheTerminal) {
  struct Case {
    const char* name;
    std::initializer_list<std::uint16_t> keys;  // up to the protocol menu
    const char* title;
  };
  const Case cases[] = {
      {.name = "F6", .keys = {0x4000}, .title = " Binary download"},
      {.name = "F7", .keys = {0x4100}, .title = " Binary upload"},
      {.name = "menu L", .keys = {testing::kKeyF1, 'l'}, .title = " Binary download"},
      {.name = "menu M", .keys = {testing::kKeyF1, 'M'}, .title = " Binary upload"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench bench;
    bench.FillTerminal();
    const testing::ScreenSnapshot before = bench.Snapshot();
    host::Nanos at = 0;
    for (std::uint16_t k : c.keys) bench.keyboard.Type(k, at += 50 * host::kMilli);
    bench.keyboard.Type(testing::kKeyEsc, at += 50 * host::kMilli);
    // Esc comes right after the opening keys: it is key 2 for F6 alone and key 3 for F1 and a
    // letter.
    const int esc = static_cast<int>(c.keys.size()) + 1;
    bool titled = false;
    bool menu_gone = false;
    bench.keyboard.on_take = [&](int taken, std::uint16_t) {
      if (taken != esc) return;
      for (int row = 0; row < host::VideoMemory::kRows; ++row) {
        // Any row will do, as the place of the protocol menu is not what this test is about.
        titled |= bench.Row(row).find(c.title) != std::string::npos;
      }
      menu_gone = bench.Text(0, 0, 32) != kMenuTitle;
    };
    RunKeys(bench);
    EXPECT_TRUE(titled);
    EXPECT_TRUE(menu_gone) << "the terminal comes back before the transfer";
    EXPECT_EQ(bench.speaker.beeps(), 0);
    testing::ExpectSameScreen(before, bench.Snapshot());
  }
}

TEST_F(MainMenuTest, PrefixTypedWithALetterRunsItsActionOverTheTerminalAsItIsNow) {
  // A menu opened and closed earlier left its save behind; the terminal
  // has changed since. Ctrl-\ and a letter (1Ch G) run the action without
  // the menu, and the screen afterwards is the terminal as it is now.
  Keys({testing::kKeyF1, testing::kKeyEsc});
  Turn();
  // This text would vanish if the action put back the older save, and the comparison at the end
  // would then fail.
  b.Feed("\x1b[2;1Hchanged since");
  const testing::ScreenSnapshot before = b.Snapshot();
  b.keyboard.Type(0x1C, next += 50 * host::kMilli);
  // Typed without a time, so it is already waiting when the hot key looks for the letter after
  // 1Ch.
  b.keyboard.Type('G');
  b.keyboard.Type(testing::kKeyEsc, next += 50 * host::kMilli);
  // The first batch took keys 1 and 2, so 1Ch is key 3, G key 4 and Esc key 5.
  AtKey(5, [this] { EXPECT_EQ(b.Text(0, 0, 21), " File operation error"); });
  Turn();
  testing::ExpectSameScreen(before, b.Snapshot());
}

TEST_F(MainMenuTest, HelpScreenShowsTheShellAndThePort) {
  const char shell[] = "D:\\TOOLS\\SH.EXE";
  // The size of the array includes its closing zero byte, so the path is ended properly in the
  // field.
  std::copy(shell, shell + sizeof shell, b.sys.startup.shell_path.begin());
  b.sys.startup.com_port = 2;
  const testing::ScreenSnapshot before = b.Snapshot();
  Keys({0x2300, 'x', testing::kKeyEsc});  // Alt-H
  AtKey(2, [this, &shell] {
    EXPECT_EQ(b.Text(0, 0, 10), " ESC = END");
    EXPECT_EQ(b.Attr(23, 79), 0x30);
    EXPECT_EQ(b.Row(1), " [f 1]  = Main menu");
    EXPECT_EQ(b.Row(6), " [f 6]  = Binaryfile doenloading");
    EXPECT_EQ(b.Row(12), " [P Dn] = Backlog");
    EXPECT_EQ(b.Attr(1, 1), 0x0E);  // bright yellow
    EXPECT_EQ(b.Row(14), std::string(" ") + shell);
    EXPECT_EQ(b.Row(16), " COM2  fake");  // the port and its host line
  });
  Turn();
  testing::ExpectSameScreen(before, b.Snapshot());
}

TEST_F(MainMenuTest, HelpScreenShowsComOneForPortOne) {
  // Neither the shell nor the port is set here, so the rows show what the bench starts with.
  Keys({testing::kKeyF1, 's', testing::kKeyEsc});
  AtKey(3, [this] {
    EXPECT_EQ(b.Row(14), " C:\\COMMAND.COM");
    EXPECT_EQ(b.Row(16), " COM1  fake");
  });
  Turn();
}

TEST_F(MainMenuTest, FileErrorScreenListsTheFlagsUntilEscape) {
  struct Case {
    const char* name;
    bool failed_open;
  };
  for (const Case& c : {Case{"no error", false}, Case{"failed open", true}}) {
    SCOPED_TRACE(c.name);
    DialogBench bench;
    bench.FillTerminal();
    if (c.failed_open) {
      FileOpen(bench.sys, kSlotUploadA, reinterpret_cast<const std::uint8_t*>("/nonexistent/F"),
               kOpenRead);
    }
    int index = 0;
    // Flag 0 is left out, so an index of 0 stands for no error and picks the text for that. With
    // several flags set, the last one would be taken.
    for (int i = 1; i < kErrorFlagCount; ++i) {
      if (bench.sys.platform.file_error_flags[i] != 0) index = i;
    }
    EXPECT_EQ(index != 0, c.failed_open);
    const std::string expected(reinterpret_cast<const char*>(ErrorText(index)), kErrorTextLength);
    const testing::ScreenSnapshot before = bench.Snapshot();
    host::Nanos at = 0;
    for (std::uint16_t k : {testing::kKeyF1, std::uint16_t{'g'}, std::uint16_t{'a'},
                            testing::kKeyEnter, testing::kKeyEsc}) {
      bench.keyboard.Type(k, at += 50 * host::kMilli);
    }
    bench.keyboard.on_take = [&](int taken, std::uint16_t) {
      // The keys are F1, g, a, Enter and Esc. Seeing the screen at Enter, key 4, shows that 'a'
      // did not close it.
      if (taken != 4) return;  // other keys do not end it
      EXPECT_EQ(bench.Text(0, 0, 32), " File operation error  ESC = end");
      EXPECT_EQ(bench.Attr(0, 0), 0x40);  // black on red
      EXPECT_EQ(bench.Attr(23, 79), 0x40);
      EXPECT_EQ(bench.Text(1, 1, kErrorTextLength), expected);
    };
    RunKeys(bench);
    testing::ExpectSameScreen(before, bench.Snapshot());
  }
}

TEST_F(MainMenuTest, PasswordTypedInTimeOpensTheMenu) {
  b.sys.menu.menu_password_length = 3;
  b.sys.menu.menu_password = {'a', 'b', 'c'};
  Keys({testing::kKeyF1, 'a', 'b', 'c', testing::kKeyEsc});
  // The flag starts false and is read after the turns, so the test also fails if key 5 is never
  // taken.
  bool shown = false;
  AtKey(5, [&] { shown = MenuShown(); });
  Turn();
  EXPECT_TRUE(shown);
  // Even the right password comes with one beep.
  EXPECT_EQ(b.speaker.beeps(), 1);
}

TEST_F(MainMenuTest, WrongOrLatePasswordBeepsAndDoesNothing) {
  struct Case {
    const char* name;
    char second;
    host::Nanos pause;  // before the second key
  };
  const Case cases[] = {
      {"wrong key", 'x', 50 * host::kMilli},
      {"two seconds late", 'b', 2'100 * host::kMilli},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench bench;
    bench.FillTerminal();
    const testing::ScreenSnapshot before = bench.Snapshot();
    bench.sys.menu.menu_password_length = 3;
    bench.sys.menu.menu_password = {'a', 'b', 'c'};
    host::Nanos at = 50 * host::kMilli;
    bench.keyboard.Type(testing::kKeyF1, at);
    bench.keyboard.Type('a', at += 50 * host::kMilli);
    bench.keyboard.Type(static_cast<std::uint8_t>(c.second), at += c.pause);
    bench.keyboard.Type('c', at += 50 * host::kMilli);
    RunKeys(bench);
    // One beep more than with the right password: the second marks the refusal.
    EXPECT_EQ(bench.speaker.beeps(), 2);
    testing::ExpectSameScreen(before, bench.Snapshot());
    // What was not taken as the password goes on as typed keys.
  }
}

}  // namespace
}  // namespace kvt
