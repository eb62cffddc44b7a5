#include "host/keyboard/terminal_keyboard.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "host/shift_jis_tables.h"

namespace kvt::host {
namespace {

struct CountingBell : Bell {
  int rings = 0;
  void Ring() override { ++rings; }
};

// The keyboard on the slave side of a real pty in raw mode; the test types
// on the master side.
struct TerminalKeyboardTest : ::testing::Test {
  int master = -1;
  int slave = -1;
  FakeClock clock;
  Machine machine{clock};
  CountingBell bell;

  void SetUp() override {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios raw{};
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
  }
  void TearDown() override {
    close(master);
    close(slave);
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

TEST_F(TerminalKeyboardTest, ReadsKeysTypedOnTheTerminal) {
  TerminalKeyboard keyboard(slave, machine, testing::SharedCp932(), bell);
  machine.Attach(keyboard);
  Type("\x1b[15~漢a\x1bOA");
  EXPECT_EQ(keyboard.ReadKey(), 0x3F00);
  EXPECT_EQ(keyboard.ReadKey(), 0x008A);
  EXPECT_EQ(keyboard.PeekKey(), 0x00BF);  // the trail is there with the lead
  EXPECT_EQ(keyboard.ReadKey(), 0x00BF);
  EXPECT_EQ(keyboard.ReadKey(), 0x1E61);
  EXPECT_EQ(keyboard.ReadKey(), 0x4800);
  EXPECT_EQ(bell.rings, 0);
}

TEST_F(TerminalKeyboardTest, LoneEscComesAfterItsTimeoutAndUnmappableBeeps) {
  TerminalKeyboard keyboard(slave, machine, testing::SharedCp932(), bell);
  machine.Attach(keyboard);
  Type("\xFF\x1b");  // a byte that no UTF-8 character starts with
  // Nothing else arrives: the idle wait sleeps to the ESC deadline on the
  // fake clock.
  EXPECT_EQ(keyboard.ReadKey(), 0x011B);
  EXPECT_EQ(bell.rings, 1);
}

// A character Shift-JIS lacks is a key of its own, its character there
// with it while it is the last key read; the reader decides whether it
// beeps.
TEST_F(TerminalKeyboardTest, CharactersWithoutShiftJisComeAsForeignKeys) {
  TerminalKeyboard keyboard(slave, machine, testing::SharedCp932(), bell);
  machine.Attach(keyboard);
  Type("한a\xF0\x9F\x98\x80");
  EXPECT_EQ(keyboard.ReadKey(), KeyboardBios::kForeignKey);
  EXPECT_EQ(keyboard.ForeignCharacter(), U'\xD55C');
  EXPECT_EQ(keyboard.ReadKey(), 0x1E61);
  EXPECT_EQ(keyboard.ForeignCharacter(), 0u);
  EXPECT_EQ(keyboard.ReadKey(), KeyboardBios::kForeignKey);
  EXPECT_EQ(keyboard.ForeignCharacter(), U'\x1F600');
  EXPECT_EQ(bell.rings, 0);
}

// More characters than the buffer holds: the rest wait in the terminal, and
// every key keeps its own character, in order, as the buffer wraps.
TEST_F(TerminalKeyboardTest, ForeignKeysBeyondTheBufferKeepTheirCharacters) {
  TerminalKeyboard keyboard(slave, machine, testing::SharedCp932(), bell);
  machine.Attach(keyboard);
  std::string check_marks;
  for (int i = 0; i < KeyQueue::kCapacity + 3; ++i) check_marks += "\xE2\x9C\x93";
  Type(check_marks + "\xC3\xA9");
  // One poll takes what the buffer has room for; later polls, the rest.
  for (int i = 0; i < KeyQueue::kCapacity + 4; ++i) {
    ASSERT_EQ(keyboard.ReadKey(), KeyboardBios::kForeignKey) << i;
    ASSERT_EQ(keyboard.ForeignCharacter(), i < KeyQueue::kCapacity + 3 ? U'\x2713' : U'\xE9') << i;
  }
  EXPECT_EQ(bell.rings, 0);
}

TEST_F(TerminalKeyboardTest, PasteLargerThanTheBufferWaitsInTheTerminal) {
  TerminalKeyboard keyboard(slave, machine, testing::SharedCp932(), bell);
  machine.Attach(keyboard);
  std::string paste;
  for (int i = 0; i < 200; ++i) paste += static_cast<char>('a' + i % 26);
  Type(paste);
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(keyboard.ReadKey() & 0xFF, static_cast<std::uint16_t>('a' + i % 26)) << i;
  }
  EXPECT_EQ(bell.rings, 0);  // nothing dropped
}

TEST_F(TerminalKeyboardTest, SequenceReadInPiecesLateIsStillOneKey) {
  // Keys typed ahead are read as the buffer empties, so an escape sequence
  // can be split between two reads however late the second comes: its bytes
  // were all there in time. Every split point is tried.
  for (int ahead = 0; ahead < 40; ++ahead) {
    SCOPED_TRACE(ahead);
    TearDown();
    SetUp();
    TerminalKeyboard keyboard(slave, machine, testing::SharedCp932(), bell);
    machine.Attach(keyboard);
    Type(std::string(static_cast<std::size_t>(ahead), 'a') + "\x1b[15~b");
    for (int i = 0; i < ahead; ++i) {
      ASSERT_EQ(keyboard.ReadKey(), 0x1E61);
      clock.Advance(100 * kMilli);  // the system is slow to take keys
    }
    EXPECT_EQ(keyboard.ReadKey(), 0x3F00);
    EXPECT_EQ(keyboard.ReadKey(), 0x3062);
    machine.Detach(keyboard);
  }
}

TEST_F(TerminalKeyboardTest, HangUpEndsTheInput) {
  TerminalKeyboard keyboard(slave, machine, testing::SharedCp932(), bell);
  machine.Attach(keyboard);
  close(master);
  master = -1;
  for (int i = 0; i < 100 && !keyboard.hung_up(); ++i) machine.Idle();
  EXPECT_TRUE(keyboard.hung_up());
  EXPECT_EQ(keyboard.PeekKey(), std::nullopt);
}

}  // namespace
}  // namespace kvt::host
