#include "host/keyboard/key_file_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/shift_jis_tables.h"

namespace kvt::host {
namespace {

struct KeyFileKeyboardTest : ::testing::Test {
  FakeClock clock;
  Machine machine{clock};
  VideoMemory video;

  KeyFileKeyboard Make(const std::string& text) {
    KeyFileParse p = ParseKeyFile(text, testing::SharedCp932());
    EXPECT_EQ(p.error, "");
    return KeyFileKeyboard(std::move(p.script), machine, video, testing::SharedGlyphs());
  }
  void Show(int row, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      video.Put(row, static_cast<int>(i), Cell{static_cast<std::uint8_t>(text[i]), 0x07});
    }
  }
};

TEST_F(KeyFileKeyboardTest, OffersOneKeyAtATimeUntilItIsTaken) {
  KeyFileKeyboard keys = Make("ab<F5>");
  EXPECT_EQ(keys.PeekKey(), 0x1E61);
  EXPECT_EQ(keys.PeekKey(), 0x1E61);  // still there: peeking takes nothing
  EXPECT_EQ(keys.ReadKey(), 0x1E61);
  EXPECT_EQ(keys.ReadKey(), 0x3062);
  EXPECT_FALSE(keys.finished());
  EXPECT_EQ(keys.ReadKey(), 0x3F00);
  EXPECT_TRUE(keys.finished());
  EXPECT_EQ(keys.PeekKey(), std::nullopt);
}

TEST_F(KeyFileKeyboardTest, DoubleByteCharacterHasItsTrailReadyBehindItsLead) {
  KeyFileKeyboard keys = Make("漢x");
  EXPECT_EQ(keys.ReadKey(), 0x008A);
  EXPECT_EQ(keys.PeekKey(), 0x00BF);
  EXPECT_EQ(keys.ReadKey(), 0x00BF);
  EXPECT_EQ(keys.ReadKey(), 0x2D78);
}

TEST_F(KeyFileKeyboardTest, WaitHoldsKeysBackOnTheMachineClock) {
  KeyFileKeyboard keys = Make("a<WAIT 100>b");
  machine.Attach(keys);
  EXPECT_EQ(keys.ReadKey(), 0x1E61);
  Nanos start = clock.Peek();
  EXPECT_EQ(keys.PeekKey(), std::nullopt);
  clock.Advance(50 * kMilli);
  EXPECT_EQ(keys.PeekKey(), std::nullopt);
  // ReadKey sleeps in the idle wait, whose deadline is the end of the wait.
  EXPECT_EQ(keys.ReadKey(), 0x3062);
  EXPECT_GE(clock.Peek() - start, 100 * kMilli);
  EXPECT_LT(clock.Peek() - start, 110 * kMilli);
  machine.Detach(keys);
}

TEST_F(KeyFileKeyboardTest, WaitForHoldsKeysUntilTheTextIsOnTheScreen) {
  KeyFileKeyboard keys = Make("<WAITFOR ログイン:><WAITFOR ン:>x<WAITFOR ok>y");
  machine.Attach(keys);
  EXPECT_EQ(keys.PeekKey(), std::nullopt);
  Show(3, "Login:");
  EXPECT_EQ(keys.PeekKey(), std::nullopt);
  Show(12, "  \x83\x8D\x83\x4F\x83\x43\x83\x93:");  // ログイン: in Shift-JIS
  EXPECT_EQ(keys.ReadKey(), 0x2D78);                // both waits met by the same screen
  EXPECT_EQ(keys.PeekKey(), std::nullopt);
  EXPECT_EQ(keys.PeekKey(), std::nullopt);
  Show(24, "ok");
  EXPECT_EQ(keys.ReadKey(), 0x1579);
  machine.Detach(keys);
}

// Text arriving byte by byte, as a flood from the line writes it: the
// screen is searched once a frame, not once a change, and the key follows
// the text within a frame.
TEST_F(KeyFileKeyboardTest, WaitForLooksAtTheScreenOncePerFrame) {
  KeyFileKeyboard keys = Make("<WAITFOR done>x");
  machine.Attach(keys);
  const Nanos start = clock.Peek();
  constexpr int kChanges = 20000;
  for (int i = 0; i < kChanges; ++i) {
    video.Put(5, i % 80, Cell{static_cast<std::uint8_t>('a' + i % 26), 0x07});
    EXPECT_EQ(keys.PeekKey(), std::nullopt);
    clock.Advance(5 * kMicro);  // about 200 kB/s
  }
  const Nanos flood = clock.Peek() - start;
  const auto frames = static_cast<std::uint64_t>(flood / KeyFileKeyboard::kScreenLookInterval);
  EXPECT_LE(keys.screen_looks(), frames + 2);
  EXPECT_GE(keys.screen_looks(), frames / 2);  // it does go on looking

  Show(24, "done");
  const Nanos shown = clock.Peek();
  EXPECT_EQ(keys.ReadKey(), 0x2D78);
  EXPECT_LE(clock.Peek() - shown, KeyFileKeyboard::kScreenLookInterval + kMilli);
  machine.Detach(keys);
}

// A key wait with the file used up waits: it does not get a key 0, so
// what the system shows while it waits stays on the screen.
TEST_F(KeyFileKeyboardTest, AUsedUpFileLeavesAKeyWaitWaiting) {
  KeyFileKeyboard keys = Make("a");
  machine.Attach(keys);
  EXPECT_EQ(keys.ReadKey(), 0x1E61);
  EXPECT_TRUE(keys.finished());
  bool read = false;
  const std::uint64_t sleeps = machine.idle_sleeps();
  // The wait sleeps with nothing to wake it; the test ends it.
  for (int i = 0; i < 100 && !read; ++i) {
    if (keys.PeekKey()) read = true;
    machine.Idle();
  }
  EXPECT_FALSE(read);
  EXPECT_GE(machine.idle_sleeps() - sleeps, 99u);
  machine.Detach(keys);
}

TEST(ReadKeyFileTextTest, ReadsAFileWholeAndNamesTheFaultOtherwise) {
  RealClock clock;
  char path[] = "/tmp/kvt-keys-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string content(100000, 'k');
  ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  close(fd);
  std::string text, error;
  EXPECT_EQ(ReadKeyFileText(path, text, error, clock), KeyFileRead::kRead);
  EXPECT_EQ(text, content);
  EXPECT_EQ(ReadKeyFileText(path, text, error, clock, clock.Now() + kSecond), KeyFileRead::kRead);
  EXPECT_EQ(text, content);
  unlink(path);
  EXPECT_EQ(ReadKeyFileText(path, text, error, clock), KeyFileRead::kFailed);
  EXPECT_EQ(error, std::string(path) + ": No such file or directory");
}

// Keys on a pipe whose writer stays silent: the run's deadline ends the
// reading rather than a read that never returns.
TEST(ReadKeyFileTextTest, ASilentPipeEndsAtTheDeadline) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const std::string path = "/dev/fd/" + std::to_string(pipe_fds[0]);
  FakeClock fake;
  std::string text = "old", error;
  const Nanos deadline = fake.Peek() + 5 * kSecond;
  EXPECT_EQ(ReadKeyFileText(path, text, error, fake, deadline), KeyFileRead::kTimedOut);
  EXPECT_GE(fake.Peek(), deadline);
  EXPECT_EQ(text, "");
  EXPECT_EQ(error, "");
  // Once the writer has written and closed, the same pipe reads whole.
  ASSERT_EQ(write(pipe_fds[1], "ab", 2), 2);
  close(pipe_fds[1]);
  RealClock clock;
  EXPECT_EQ(ReadKeyFileText(path, text, error, clock, clock.Now() + 10 * kSecond),
            KeyFileRead::kRead);
  EXPECT_EQ(text, "ab");
  close(pipe_fds[0]);
}

}  // namespace
}  // namespace kvt::host
