/*
 * Queues 16-bit key values on the keyboard of a ConsoleBench and checks what ReadKey and RawKey
 * make of them. ReadKey hands out one byte per call, so a special key that translates to two
 * bytes, or a double-byte character, takes two calls, with the second byte held in the console
 * state in between. RawKey returns a whole 16-bit value instead. The timing tests queue a key for
 * a later moment of the bench clock and measure how far that clock moved during the read.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/console_fixture.h"

namespace kvt {
namespace {

using testing::ConsoleBench;

// The scan code goes in the high byte: Key(0x3B, 0) is 3B00h and Key(0x1E, 'a') is 1E61h.
std::uint16_t Key(std::uint8_t scan, std::uint8_t ch) {
  return static_cast<std::uint16_t>(scan << 8 | ch);
}

// Reads until ReadKey gives 0.
std::vector<int> Drain(ConsoleBench& b) {
  std::vector<int> bytes;
  // The bound of 8 stops the loop even if ReadKey kept giving bytes; no row of the table expects
  // more than two.
  for (int i = 0; i < 8; ++i) {
    const std::uint8_t byte = ReadKey(b.sys);
    if (byte == 0) break;
    bytes.push_back(byte);
  }
  return bytes;
}

TEST(KeyboardTest, TranslationTable) {
  struct Row {
    const char* name;
    std::uint16_t key;
    std::vector<int> bytes;
  } rows[] = {
      {.name = "F1", .key = Key(0x3B, 0), .bytes = {0x1C}},
      {.name = "F2", .key = Key(0x3C, 0), .bytes = {0x1C, 'C'}},
      {.name = "F3", .key = Key(0x3D, 0), .bytes = {0x1C, 'F'}},
      {.name = "F4", .key = Key(0x3E, 0), .bytes = {0x1C, 'B'}},
      {.name = "F5", .key = Key(0x3F, 0), .bytes = {0x1C, 'A'}},
      {.name = "F6", .key = Key(0x40, 0), .bytes = {0x1C, 'L'}},
      {.name = "F7", .key = Key(0x41, 0), .bytes = {0x1C, 'M'}},
      {.name = "F8", .key = Key(0x42, 0), .bytes = {0x1C, 'O'}},
      {.name = "F9", .key = Key(0x43, 0), .bytes = {0x1C, 'K'}},
      {.name = "F10", .key = Key(0x44, 0), .bytes = {0x1C, 'N'}},
      {.name = "Alt+H", .key = Key(0x23, 0), .bytes = {0x1C, 'S'}},
      {.name = "Page Up", .key = Key(0x49, 0), .bytes = {0x1C, 0x15}},
      {.name = "Page Down", .key = Key(0x51, 0), .bytes = {0x1C, 0x04}},
      {.name = "Up", .key = Key(0x48, 0), .bytes = {0x0B}},
      {.name = "Down", .key = Key(0x50, 0), .bytes = {0x0A}},
      {.name = "Left", .key = Key(0x4B, 0), .bytes = {0x02}},
      {.name = "Right", .key = Key(0x4D, 0), .bytes = {0x0C}},
      {.name = "Home", .key = Key(0x47, 0), .bytes = {0x1A}},
      {.name = "Delete", .key = Key(0x53, 0), .bytes = {0x1D, 'D'}},
      {.name = "Insert", .key = Key(0x52, 0), .bytes = {'R'}},
      {.name = "End", .key = Key(0x4F, 0), .bytes = {'O'}},
      {.name = "Alt+X", .key = Key(0x2D, 0), .bytes = {0x2D}},
      {.name = "enhanced Up", .key = Key(0x48, 0xE0), .bytes = {0x0B}},
      {.name = "enhanced Page Down", .key = Key(0x51, 0xE0), .bytes = {0x1C, 0x04}},
      {.name = "enhanced Delete", .key = Key(0x53, 0xE0), .bytes = {0x1D, 'D'}},
      {.name = "a letter drops its scan code", .key = Key(0x1E, 'a'), .bytes = {'a'}},
      {.name = "Enter", .key = Key(0x1C, 0x0D), .bytes = {0x0D}},
      {.name = "Ctrl+\\ is F1", .key = Key(0x2B, 0x1C), .bytes = {0x1C}},
      {.name = "half-width katakana", .key = Key(0, 0xB1), .bytes = {0xB1}},
      {.name = "0000h is no key", .key = Key(0, 0), .bytes = {}},
  };
  for (const Row& row : rows) {
    // A new bench per row keeps a byte held over from one key out of the next row.
    ConsoleBench b;
    b.keyboard.Type(row.key);
    // Drain reads on to the 0, so a surplus byte fails the row just as a missing one does.
    EXPECT_EQ(Drain(b), row.bytes) << row.name;
  }
}

TEST(KeyboardTest, SecondByteComesBeforeKeysTypedMeanwhile) {
  ConsoleBench b;
  b.keyboard.Type(Key(0x3F, 0));  // F5
  b.keyboard.Type(Key(0x2D, 'x'));
  EXPECT_EQ(ReadKey(b.sys), 0x1C);
  // The 'A' of F5 is still owed when y arrives. It must come out before x, which was already
  // queued, and before y.
  b.keyboard.Type(Key(0x15, 'y'));
  EXPECT_EQ(ReadKey(b.sys), 'A');
  EXPECT_EQ(ReadKey(b.sys), 'x');
  EXPECT_EQ(ReadKey(b.sys), 'y');
  EXPECT_EQ(ReadKey(b.sys), 0);
}

TEST(KeyboardTest, KanjiComesOutAsLeadThenTrail) {
  ConsoleBench b;
  b.keyboard.Type(Key(0, 0x88));
  b.keyboard.Type(Key(0, 0x9F));
  b.keyboard.Type(Key(0x1E, 'a'));
  EXPECT_EQ(ReadKey(b.sys), 0x88);
  // The first call has already taken the trail from the queue and parked it here; the second call
  // hands it out.
  EXPECT_EQ(b.sys.console.pending_key_byte, 0x9F);
  EXPECT_EQ(ReadKey(b.sys), 0x9F);
  EXPECT_EQ(ReadKey(b.sys), 'a');
}

TEST(KeyboardTest, RawKeyValues) {
  ConsoleBench b;
  EXPECT_EQ(RawKey(b.sys), 0);
  b.keyboard.Type(Key(0x3B, 0));
  b.keyboard.Type(Key(0x1E, 'a'));
  b.keyboard.Type(Key(0, 0xE0));  // a lead byte (E0h without a scan code)
  b.keyboard.Type(Key(0, 0x40));
  // A key without a character keeps its scan code, and a letter loses it (1E61h becomes 0061h).
  // The last two keys are joined into one value with the lead in the high byte.
  EXPECT_EQ(RawKey(b.sys), 0x3B00);
  EXPECT_EQ(RawKey(b.sys), 0x0061);
  EXPECT_EQ(RawKey(b.sys), 0xE040);
}

TEST(KeyboardTest, TrailArrivingWithinTheBoundCompletesThePair) {
  ConsoleBench b;
  const host::Nanos start = b.clock.Peek();
  b.keyboard.Type(Key(0, 0x88));
  b.keyboard.Type(Key(0, 0x9F), start + 60 * host::kMilli);
  EXPECT_EQ(RawKey(b.sys), 0x889F);
  // The lower limit proves that RawKey waited for the trail, the upper one that it returned soon
  // after the trail came.
  EXPECT_GE(b.clock.Peek() - start, 60 * host::kMilli);
  EXPECT_LT(b.clock.Peek() - start, 100 * host::kMilli);
}

TEST(KeyboardTest, LoneLeadByteIsReturnedAloneAfterTheBound) {
  ConsoleBench b;
  const host::Nanos start = b.clock.Peek();
  b.keyboard.Type(Key(0, 0x88));
  b.keyboard.Type(Key(0x1E, 'a'), start + 500 * host::kMilli);
  EXPECT_EQ(ReadKey(b.sys), 0x88);
  const host::Nanos waited = b.clock.Peek() - start;
  EXPECT_GE(waited, 100 * host::kMilli);
  EXPECT_LT(waited, 150 * host::kMilli);
  // The wait slept between polls instead of spinning.
  EXPECT_LT(b.keyboard.peeks(), 200);
  EXPECT_GT(b.machine.idle_sleeps(), 0u);
  EXPECT_EQ(ReadKey(b.sys), 0);  // the later key is not taken as a trail
  // Only now is the second key due, and it is read as an ordinary letter.
  b.clock.Set(start + 500 * host::kMilli);
  EXPECT_EQ(ReadKey(b.sys), 'a');
}

TEST(KeyboardTest, NoKeyReturnsAtOnce) {
  ConsoleBench b;
  const host::Nanos start = b.clock.Peek();
  EXPECT_EQ(ReadKey(b.sys), 0);
  // Only a lead byte starts a wait, so an empty queue costs neither a sleep nor a millisecond.
  EXPECT_EQ(b.machine.idle_sleeps(), 0u);
  EXPECT_LT(b.clock.Peek() - start, host::kMilli);
}

}  // namespace
}  // namespace kvt
