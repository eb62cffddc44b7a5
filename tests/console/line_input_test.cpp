/*
 * Drives the line editor with queued keys and compares what it leaves behind: the text in the
 * buffer, the cells on the screen, the returned result and the number of beeps. Most tests go
 * through Run, which prepares the buffer, queues the keys, makes one call and reads the text back.
 * The bench outlives a Run, so beeps, unread keys and the editor's remembered state carry over to
 * the next Run of the same test. Tables whose cases need a fresh count build their own bench. A
 * field of size n holds at most n - 1 bytes of text.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>

#include "console/screen.h"
#include "widgets/dialog_bench.h"

namespace kvt {
namespace {

using testing::DialogBench;

// 日 (93h FAh) and 本 (96h 7Bh): double-byte characters, two cells each.
constexpr const char* kNichi = "\x93\xfa";
constexpr const char* kHon = "\x96\x7b";

constexpr int kRow = 24;
constexpr int kColumn = 10;

// Settings also last from one Run to the next within a test, so a mode or key list set once stays
// in force until the test changes it.
struct LineInputTest : ::testing::Test {
  DialogBench b;
  LineInputSettings settings;
  std::array<std::uint8_t, 130> buffer{};
  LineInputResult result;

  // Runs one call on the field at (kRow, kColumn) holding text; returns the
  // text written back, up to its end byte.
  std::string Run(const std::string& text, int field_size,
                  std::initializer_list<std::uint16_t> keys, bool echo = true,
                  bool stop_when_full = false, std::uint8_t end = 0) {
    // The EEh filler makes a lost end byte visible: the text read back would then run on into
    // filler. The text must be shorter than the 130 bytes of the buffer, as its end byte is stored
    // right behind it.
    buffer.fill(0xEE);
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer[text.size()] = end;
    // These keys queue up behind those the test has typed already, which is how a test puts a
    // double-byte character or a row of cursor keys in front of them.
    for (std::uint16_t k : keys) b.keyboard.Type(k);
    // The cursor position at the call is the start of the field, so it has to be set again before
    // each call.
    SetCursor(b.sys, kRow, kColumn);
    result = LineInput(b.sys, settings, buffer.data(), end, field_size, echo, stop_when_full);
    std::string out;
    // The size check keeps the read inside the array even when no end byte is left.
    for (std::size_t i = 0; i < buffer.size() && buffer[i] != end; ++i) {
      out.push_back(static_cast<char>(buffer[i]));
    }
    return out;
  }
  std::string Field(int count) const { return b.Text(kRow, kColumn, count); }
  int CursorColumn() const { return b.sys.console.cursor.column - kColumn; }
};

TEST_F(LineInputTest, TypedTextIsInsertedAndDrawn) {
  EXPECT_EQ(Run("", 20, {'a', 'b', 'c', testing::kKeyEnter}), "abc");
  EXPECT_EQ(Field(4), "abc ");
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(result.last_key, 0x0D);
  EXPECT_TRUE(result.key_taken);
  EXPECT_FALSE(result.refused);
  EXPECT_EQ(result.length, 3);
  EXPECT_EQ(result.cursor_index, 3);
}

TEST_F(LineInputTest, AFullFieldDropsItsLastByteOnInsert) {
  const std::string text = Run("ABCDEFGHI", 10,
                               {testing::kKeyLeft, testing::kKeyLeft, testing::kKeyLeft,
                                testing::kKeyLeft, 'x', testing::kKeyEnter});
  EXPECT_EQ(text, "ABCDExFGH");
  EXPECT_EQ(Field(10), "ABCDExFGH ");
  EXPECT_EQ(CursorColumn(), 6);
  EXPECT_EQ(b.speaker.beeps(), 0);
}

TEST_F(LineInputTest, AnInsertNeverLeavesHalfAKanjiAtTheEnd) {
  // A pool of Left keys, of which each case takes as many as it needs.
  const auto eight_left = {testing::kKeyLeft, testing::kKeyLeft, testing::kKeyLeft,
                           testing::kKeyLeft, testing::kKeyLeft, testing::kKeyLeft,
                           testing::kKeyLeft, testing::kKeyLeft};
  struct Case {
    const char* name;
    std::string text;
    int lefts;
    std::string expected;
  };
  // All three texts are 9 bytes long. In the first, eight steps left pass the kanji and seven
  // letters to index 0; the x makes 10 bytes, the cut to 9 would keep only the lead byte 93h, so
  // that goes as well and 8 bytes remain. In the second the byte pushed out is Z and the kanji
  // still fits. In the third two steps left lead to index 6, before G.
  const Case cases[] = {
      // Field 10 holds 9 bytes; one more at the front pushes a byte out.
      {.name = "the cut takes the whole kanji",
       .text = std::string("ABCDEFG") + kNichi,
       .lefts = 8,
       .expected = "xABCDEFG"},
      {.name = "the cut takes a letter after it",
       .text = std::string("ABCDEF") + kNichi + "Z",
       .lefts = 8,
       .expected = std::string("xABCDEF") + kNichi},
      {.name = "inserted before the kanji",
       .text = std::string("ABCDEFG") + kNichi,
       .lefts = 2,
       .expected = "ABCDEFxG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int n = 0;
    for (std::uint16_t k : eight_left) {
      if (n++ < c.lefts) b.keyboard.Type(k);
    }
    // The Left keys are queued already, so the x arrives once the cursor is in place. The field is
    // compared over all 10 cells, which shows that what was cut off is also blanked on the screen.
    EXPECT_EQ(Run(c.text, 10, {'x', testing::kKeyEnter}), c.expected);
    EXPECT_EQ(Field(10), c.expected + std::string(10 - c.expected.size(), ' '));
  }
}

TEST_F(LineInputTest, AKanjiIsRefusedAtFieldSizeLessTwo) {
  b.keyboard.Type(std::string_view(kNichi, 2));
  // Eight bytes are in the field and nine fit, so a pair has one byte too few. The whole pair is
  // refused with a single beep, and the trail byte does not slip in alone.
  EXPECT_EQ(Run("ABCDEFGH", 10, {testing::kKeyEnter}), "ABCDEFGH");
  EXPECT_EQ(b.speaker.beeps(), 1);
  EXPECT_TRUE(result.refused);
  EXPECT_EQ(Field(10), "ABCDEFGH  ");

  // One byte further left there is room for it.
  b.keyboard.Type(std::string_view(kNichi, 2));
  EXPECT_EQ(Run("ABCDEFG", 10, {testing::kKeyEnter}), std::string("ABCDEFG") + kNichi);
  // Still the one beep of the first run: this insert was silent.
  EXPECT_EQ(b.speaker.beeps(), 1);
  EXPECT_EQ(Field(9), std::string("ABCDEFG") + kNichi);
}

TEST_F(LineInputTest, ASingleByteIsRefusedInAFullField) {
  EXPECT_EQ(Run("ABCDEFGHI", 10, {'x', testing::kKeyEnter}), "ABCDEFGHI");
  EXPECT_EQ(b.speaker.beeps(), 1);
  // The refusal is still reported although the call went on and ended with CR.
  EXPECT_TRUE(result.refused);
  EXPECT_EQ(result.last_key, 0x0D);

  // With stop-when-full the refusal ends the call.
  EXPECT_EQ(Run("ABCDEFGHI", 10, {'x'}, true, true), "ABCDEFGHI");
  // No CR is queued here, so the refused x itself has to end the call, and it is reported as the
  // last key.
  EXPECT_TRUE(result.refused);
  EXPECT_EQ(result.last_key, 'x');
  EXPECT_EQ(b.keyboard.left(), 0u);
}

TEST_F(LineInputTest, BackspaceAfterAKanjiRemovesTwoBytesAndTwoCells) {
  // One step left puts the cursor between the kanji and C. Backspace takes both bytes, C moves two
  // cells to the left, and the two cells it frees at the end must be blank.
  EXPECT_EQ(Run(std::string("AB") + kNichi + "C", 20,
                {testing::kKeyLeft, testing::kKeyBackspace, testing::kKeyEnter}),
            "ABC");
  EXPECT_EQ(Field(5), "ABC  ");
  EXPECT_EQ(CursorColumn(), 2);
  EXPECT_EQ(result.cursor_index, 2);

  EXPECT_EQ(Run(std::string("AB") + kNichi, 20, {testing::kKeyBackspace, testing::kKeyEnter}),
            "AB");
  EXPECT_EQ(Field(4), "AB  ");
  EXPECT_EQ(CursorColumn(), 2);
}

TEST_F(LineInputTest, BackspaceAfterASingleByteRemovesOne) {
  EXPECT_EQ(Run(std::string(kNichi) + "AB", 20, {testing::kKeyBackspace, testing::kKeyEnter}),
            std::string(kNichi) + "A");
  EXPECT_EQ(Field(4), std::string(kNichi) + "A ");
  // At the start of the text there is nothing to remove.
  EXPECT_EQ(Run("AB", 20,
                {testing::kKeyLeft, testing::kKeyLeft, testing::kKeyBackspace, testing::kKeyEnter}),
            "AB");
  // Counts both runs: the first backspace was silent, the one at index 0 beeped.
  EXPECT_EQ(b.speaker.beeps(), 1);
}

TEST_F(LineInputTest, CursorKeysMoveOverAKanjiAsOneCharacter) {
  const std::string text = std::string("A") + kNichi + "B";
  // The hook runs as a key is taken, before it acts, so at key 2 it sees the effect of key 1. The
  // text is 4 bytes long: Left goes from 4 to 3, Left over the kanji to 1, Right back to 3, and
  // the last Left to 1, where the x is inserted. The first two entries of the table are padding.
  b.keyboard.on_take = [this](int number, std::uint16_t) {
    const int expected[] = {0, 0, 3, 1, 3};  // before keys 2 to 4; two columns over 日
    if (number >= 2 && number <= 4) {
      EXPECT_EQ(CursorColumn(), expected[number]);
    }
  };
  EXPECT_EQ(Run(text, 20,
                {testing::kKeyLeft, testing::kKeyLeft, testing::kKeyRight, testing::kKeyLeft, 'x',
                 testing::kKeyEnter}),
            std::string("Ax") + kNichi + "B");
  EXPECT_EQ(Field(5), std::string("Ax") + kNichi + "B");
}

TEST_F(LineInputTest, CursorKeysAtTheEndsBeepAndAreRefused) {
  // The cursor starts behind the text, so Right has nowhere to go at once. A cursor key that
  // cannot move sets refused, just as a character without room does.
  EXPECT_EQ(Run("AB", 20, {testing::kKeyRight, testing::kKeyEnter}), "AB");
  EXPECT_TRUE(result.refused);
  EXPECT_EQ(b.speaker.beeps(), 1);
  EXPECT_EQ(Run("", 20, {testing::kKeyLeft, testing::kKeyEnter}), "");
  EXPECT_TRUE(result.refused);
  EXPECT_EQ(b.speaker.beeps(), 2);
}

TEST_F(LineInputTest, DeleteRemovesTheCharacterAtTheCursor) {
  struct Case {
    const char* name;
    std::string text;
    std::initializer_list<std::uint16_t> keys;
    std::string expected;
    int beeps;
  };
  // Two steps left from the end of A, kanji, B stop on the kanji, whose two bytes go together. D
  // after a prefix is a command and is not inserted; with one step left it removes C, with two it
  // removes B.
  const Case cases[] = {
      {.name = "Delete on a kanji",
       .text = std::string("A") + kNichi + "B",
       .keys = {testing::kKeyLeft, testing::kKeyLeft, testing::kKeyDelete, testing::kKeyEnter},
       .expected = "AB",
       .beeps = 0},
      {.name = "Delete on a letter",
       .text = "ABC",
       .keys = {testing::kKeyLeft, testing::kKeyLeft, testing::kKeyDelete, testing::kKeyEnter},
       .expected = "AC",
       .beeps = 0},
      {.name = "ESC D",
       .text = "ABC",
       .keys = {testing::kKeyLeft, testing::kKeyLeft, testing::kKeyEsc, 'D', testing::kKeyEnter},
       .expected = "AC",
       .beeps = 0},
      {.name = "1Dh D typed",
       .text = "ABC",
       .keys = {testing::kKeyLeft, 0x1D, 'D', testing::kKeyEnter},
       .expected = "AB",
       .beeps = 0},
      {.name = "Delete at the end beeps",
       .text = "ABC",
       .keys = {testing::kKeyDelete, testing::kKeyEnter},
       .expected = "ABC",
       .beeps = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh bench for each case, so that the beeps count from zero.
    DialogBench bench;
    std::array<std::uint8_t, 130> text{};
    std::copy(c.text.begin(), c.text.end(), text.begin());
    for (std::uint16_t k : c.keys) bench.keyboard.Type(k);
    SetCursor(bench.sys, kRow, kColumn);
    LineInputSettings s;
    LineInput(bench.sys, s, text.data(), 0, 20, true, false);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data())), c.expected);
    // Two cells beyond the text are compared because deleting a kanji frees two.
    EXPECT_EQ(bench.Text(kRow, kColumn, static_cast<int>(c.expected.size()) + 2),
              c.expected + "  ");
    EXPECT_EQ(bench.speaker.beeps(), c.beeps);
  }
}

TEST_F(LineInputTest, ModeTwoWithNoKeyReturnsAtOnce) {
  settings.mode = LineInputMode::kWaitingKey;
  // Taken before the call, to show that it neither sleeps nor lets the clock run on while no key
  // is there. The field is drawn and its length reported all the same.
  const std::uint64_t sleeps = b.machine.idle_sleeps();
  const host::Nanos start = b.clock.Peek();
  EXPECT_EQ(Run("ABC", 20, {}), "ABC");
  EXPECT_FALSE(result.key_taken);
  EXPECT_EQ(result.last_key, 0);
  EXPECT_EQ(result.length, 3);
  EXPECT_EQ(b.machine.idle_sleeps(), sleeps);
  EXPECT_LT(b.clock.Peek() - start, host::kMilli);
  EXPECT_EQ(Field(4), "ABC ");
}

TEST_F(LineInputTest, ModeTwoTakesOneKeyAndReturns) {
  settings.mode = LineInputMode::kWaitingKey;
  EXPECT_EQ(Run("ABC", 20, {'d', 'e'}), "ABCd");
  EXPECT_TRUE(result.key_taken);
  EXPECT_EQ(result.last_key, 'd');
  // The e stays queued for the next call.
  EXPECT_EQ(b.keyboard.left(), 1u);
}

TEST_F(LineInputTest, AKanjiSplitOverTwoCallsIsInsertedWhole) {
  settings.mode = LineInputMode::kGivenKey;
  settings.given_key = 0x93;
  // The lead byte alone changes nothing and does not count as a key taken. Run writes the buffer
  // afresh each time, so the editor has to keep the 93h elsewhere until the trail byte arrives
  // with the next call.
  EXPECT_EQ(Run("AB", 20, {}), "AB");
  EXPECT_FALSE(result.key_taken);
  settings.given_key = 0xFA;
  EXPECT_EQ(Run("AB", 20, {}), std::string("AB") + kNichi);
  EXPECT_TRUE(result.key_taken);
  EXPECT_EQ(Field(4), std::string("AB") + kNichi);
}

TEST_F(LineInputTest, GivenKeyThenEditing) {
  settings.mode = LineInputMode::kGivenThenEdit;
  settings.given_key = 'x';
  // The given x goes in first, then the keyboard is read until CR.
  EXPECT_EQ(Run("AB", 20, {'y', testing::kKeyEnter}), "ABxy");
}

TEST_F(LineInputTest, KeepPositionStartsWhereThePreviousCallEnded) {
  settings.mode = LineInputMode::kGivenKey;
  settings.given_key = 0x02;  // cursor left
  EXPECT_EQ(Run("ABCD", 20, {}), "ABCD");
  EXPECT_EQ(result.cursor_index, 3);
  settings.keep_position = true;
  settings.given_key = 'x';
  // The previous call ended at index 3, so the x lands before D; a start at the end of the text
  // would give ABCDx. Run has moved the screen cursor back to the start of the field, so the index
  // cannot come from there.
  EXPECT_EQ(Run("ABCD", 20, {}), "ABCxD");
  EXPECT_EQ(Field(6), "ABCxD ");
  EXPECT_EQ(CursorColumn(), 4);
}

TEST_F(LineInputTest, EscapeAsAnEndingKeyEndsTheCall) {
  settings.ending_keys = {0x1B, 0x0A, 0x0B, 0};
  // An ending key is reported but not inserted; what was typed before it stays. Up arrives as 0Bh
  // and ESC as 1Bh.
  EXPECT_EQ(Run("AB", 20, {'c', testing::kKeyEsc}), "ABc");
  EXPECT_EQ(result.last_key, 0x1B);
  EXPECT_EQ(Run("AB", 20, {testing::kKeyUp}), "AB");
  EXPECT_EQ(result.last_key, 0x0B);
  // Not an ending key: ESC waits for the next key, which is then taken as
  // itself.
  settings.ending_keys = {0x0B, 0, 0, 0};
  EXPECT_EQ(Run("AB", 20, {testing::kKeyEsc, testing::kKeyUp}), "AB");
  EXPECT_EQ(result.last_key, 0x0B);
  // CR ends the call although it is not in the list.
  EXPECT_EQ(Run("AB", 20, {testing::kKeyEsc, 'x', testing::kKeyEnter}), "ABx");
}

// The key after ESC or a typed 1Dh is taken as itself; a double-byte
// character stays one unit then too, instead of its lead byte going in alone.
TEST_F(LineInputTest, AKanjiAfterEscapeIsInsertedWhole) {
  for (std::uint16_t prefix : {testing::kKeyEsc, std::uint16_t{0x1D}}) {
    SCOPED_TRACE(prefix);
    // The C queued behind the pair shows that the prefix covers one character and plain typing
    // goes on after it.
    b.keyboard.Type(prefix);
    b.keyboard.Type(std::string_view(kNichi, 2));
    EXPECT_EQ(Run("AB", 20, {'C', testing::kKeyEnter}), std::string("AB") + kNichi + "C");
    EXPECT_EQ(Field(6), std::string("AB") + kNichi + "C ");
  }
}

TEST_F(LineInputTest, HomeEmptiesTheField) {
  // Home clears the text instead of moving to its start, which would have given zABCDEF. All 8
  // cells are compared, so the old letters must be gone from the screen too.
  EXPECT_EQ(Run("ABCDEF", 8, {testing::kKeyHome, 'z', testing::kKeyEnter}), "z");
  EXPECT_EQ(Field(8), "z       ");
  EXPECT_EQ(CursorColumn(), 1);
}

// A replaceable text gives way to the first character typed, drawn over
// it; any other first key, and every call without the setting, keeps it.
TEST_F(LineInputTest, AReplaceableTextGivesWayOnlyToAFirstCharacter) {
  struct Case {
    const char* name;
    bool replace;
    std::initializer_list<std::uint16_t> keys;
    std::string expected;
    int cursor;  // where the call leaves the cursor index
  };
  // Only the very first key can replace. The refused 01h uses up that chance, so the x after it is
  // added to the text and gives *.*x. Left and BS work on the old text from its end: Left stops at
  // index 2 and the x makes *.x*, with the cursor at 3.
  const Case cases[] = {
      {.name = "a character replaces",
       .replace = true,
       .keys = {'u', 'p', testing::kKeyEnter},
       .expected = "up",
       .cursor = 2},
      {.name = "the lead of a pair replaces",
       .replace = true,
       .keys = {0x93, 0xFA, testing::kKeyEnter},
       .expected = kNichi,
       .cursor = 2},
      {.name = "CR keeps it",
       .replace = true,
       .keys = {testing::kKeyEnter},
       .expected = "*.*",
       .cursor = 3},
      {.name = "Left keeps it to edit",
       .replace = true,
       .keys = {testing::kKeyLeft, 'x', testing::kKeyEnter},
       .expected = "*.x*",
       .cursor = 3},
      {.name = "BS keeps it to edit",
       .replace = true,
       .keys = {testing::kKeyBackspace, 'x', testing::kKeyEnter},
       .expected = "*.x",
       .cursor = 3},
      {.name = "a refused control byte keeps it",
       .replace = true,
       .keys = {0x01, 'x', testing::kKeyEnter},
       .expected = "*.*x",
       .cursor = 4},
      {.name = "without the setting a character joins it",
       .replace = false,
       .keys = {'u', 'p', testing::kKeyEnter},
       .expected = "*.*up",
       .cursor = 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench bench;
    // The rest of the array is zero, which ends the text.
    std::array<std::uint8_t, 130> text{'*', '.', '*'};
    for (std::uint16_t k : c.keys) bench.keyboard.Type(k);
    SetCursor(bench.sys, kRow, kColumn);
    LineInputSettings s;
    s.replace_untouched = c.replace;
    const LineInputResult r = LineInput(bench.sys, s, text.data(), 0, 20, true, false);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data())), c.expected);
    // The extra cells catch leftovers: when "up" replaces three characters, the third cell must
    // turn blank.
    EXPECT_EQ(bench.Text(kRow, kColumn, static_cast<int>(c.expected.size()) + 3),
              c.expected + "   ");
    EXPECT_EQ(r.cursor_index, c.cursor);
  }
}

TEST_F(LineInputTest, OtherControlBytesBeepAndNeverEnterTheText) {
  EXPECT_EQ(Run("AB", 20, {0x01, 0x07, 0x1F, testing::kKeyEnter}), "AB");
  EXPECT_EQ(b.speaker.beeps(), 3);
  // A control byte beeps, yet it does not set refused as a character without room does.
  EXPECT_FALSE(result.refused);
}

TEST_F(LineInputTest, APrefixWithNoKeyAfterItCountsAsEscape) {
  settings.ending_keys = {0x1B, 0, 0, 0};
  // 1Dh is the last key queued. With nothing behind it, it is reported as 1Bh, which is an ending
  // key here and ends the call.
  EXPECT_EQ(Run("AB", 20, {'c', 0x1D}), "ABc");
  EXPECT_EQ(result.last_key, 0x1B);
}

TEST_F(LineInputTest, TheTextEndsAtItsEndByteAndIsCutToTheField) {
  EXPECT_EQ(Run("ABC", 20, {'d', testing::kKeyEnter}, true, false, '\r'), "ABCd");
  // The end byte moves from index 3 to 4 to make room for the d.
  EXPECT_EQ(buffer[4], '\r');
  // Twelve bytes are cut to the five that a field of 6 holds. With ABCD and a kanji the fifth byte
  // would be the lead 96h, so four remain.
  EXPECT_EQ(Run("ABCDEFGHIJKL", 6, {testing::kKeyEnter}), "ABCDE");
  EXPECT_EQ(Field(5), "ABCDE");
  // A cut through a kanji drops its lead byte too.
  EXPECT_EQ(Run(std::string("ABCD") + kHon, 6, {testing::kKeyEnter}), "ABCD");
}

TEST_F(LineInputTest, WithoutEchoNothingIsDrawn) {
  // A mark in the first cell of the field: it survives only if neither the typing nor the
  // backspace draws. The text is edited as usual.
  b.video.Put(kRow, kColumn, host::Cell{'#', 0x07});
  EXPECT_EQ(Run("AB", 20, {'c', testing::kKeyBackspace, 'd', testing::kKeyEnter}, false), "ABd");
  EXPECT_EQ(b.video.At(kRow, kColumn).ch, '#');
}

TEST_F(LineInputTest, TheBlockCursorMarksTheCharacterAtTheCursor) {
  settings.highlight = true;
  settings.normal_colour = 0xC1;     // bright yellow
  settings.highlight_colour = 0xC5;  // black on yellow
  // The text is 3 bytes long. Before key 1 the block stands on the blank cell behind it, at column
  // 3. Left moves it to index 1, so before key 2 column 3 is back in the normal colour and both
  // cells of the kanji are marked.
  b.keyboard.on_take = [this](int number, std::uint16_t) {
    if (number == 1) {
      EXPECT_EQ(b.Attr(kRow, kColumn + 3), 0x60);  // after the text
    }
    if (number == 2) {
      EXPECT_EQ(b.Attr(kRow, kColumn + 3), 0x0E);
      EXPECT_EQ(b.Attr(kRow, kColumn + 1), 0x60);  // both halves of 日
      EXPECT_EQ(b.Attr(kRow, kColumn + 2), 0x60);
    }
  };
  Run(std::string("A") + kNichi, 20, {testing::kKeyLeft, testing::kKeyEnter});
  // The block stays on the character after CR has ended the call.
  EXPECT_EQ(b.Attr(kRow, kColumn + 1), 0x60);
  EXPECT_EQ(b.Attr(kRow, kColumn + 2), 0x60);
}

}  // namespace
}  // namespace kvt
