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
    return KeyFileKeyboard(std::move(p.events), machine, video, testing::SharedGlyphs());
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
  EXPECT_EQ(keys.PeekKey(), std::nullopt);
  Show(3, "Login:");
  EXPECT_EQ(keys.PeekKey(), std::nullopt);
  Show(12, "  \x83\x8D\x83\x4F\x83\x43\x83\x93:");  // ログイン: in Shift-JIS
  EXPECT_EQ(keys.ReadKey(), 0x2D78);                // both waits met by the same screen
  EXPECT_EQ(keys.PeekKey(), std::nullopt);
  EXPECT_EQ(keys.PeekKey(), std::nullopt);
  Show(24, "ok");
  EXPECT_EQ(keys.ReadKey(), 0x1579);
}

TEST(ReadKeyFileTextTest, ReadsAFileWholeAndNamesTheFaultOtherwise) {
  char path[] = "/tmp/kvt-keys-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string content(10000, 'k');
  ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  close(fd);
  std::string text, error;
  EXPECT_TRUE(ReadKeyFileText(path, text, error));
  EXPECT_EQ(text, content);
  unlink(path);
  EXPECT_FALSE(ReadKeyFileText(path, text, error));
  EXPECT_EQ(error, std::string(path) + ": No such file or directory");
}

}  // namespace
}  // namespace kvt::host
