/*
 * Checks how VideoMemory tells its users what changed, and which cells its scrolls move. The
 * generation number changes with the cells and with the cursor, while the mask of dirty rows has
 * one bit for each row and covers cells alone. Taking the mask empties it.
 */
#include <gtest/gtest.h>

#include "host/video/video_memory.h"

namespace kvt::host {
namespace {

TEST(VideoMemoryTrackingTest, GenerationMovesOnlyAfterAChange) {
  VideoMemory video;
  const std::uint64_t start = video.generation();
  // Asking for the number must not move it, or a caller comparing two readings would see changes
  // that never happened.
  EXPECT_EQ(video.generation(), start);
  video.Put(3, 4, Cell{'x', 0x07});
  const std::uint64_t after_put = video.generation();
  EXPECT_NE(after_put, start);
  EXPECT_EQ(video.generation(), after_put);
  video.SetCursorPosition(1, 1);
  EXPECT_NE(video.generation(), after_put);
  const std::uint64_t after_cursor = video.generation();
  video.SetCursorShape(0x20, 0);
  EXPECT_NE(video.generation(), after_cursor);
  const std::uint64_t before_nothing = video.generation();
  video.Put(30, 4, Cell{'x', 0x07});  // off the screen: no change
  EXPECT_EQ(video.generation(), before_nothing);
}

TEST(VideoMemoryTrackingTest, DirtyRowsCollectUntilTaken) {
  VideoMemory video;
  EXPECT_EQ(video.TakeDirtyRows(), (1u << 25) - 1);  // all rows at the start
  EXPECT_EQ(video.dirty_rows(), 0u);
  video.Put(2, 0, Cell{'a', 0x07});
  video.Put(24, 79, Cell{'b', 0x07});
  video.SetCursorPosition(10, 10);  // the cursor dirties no row
  EXPECT_EQ(video.dirty_rows(), (1u << 2) | (1u << 24));
  EXPECT_EQ(video.TakeDirtyRows(), (1u << 2) | (1u << 24));
  // Rows 5 to 7 are scrolled, so bits 5, 6 and 7 are set, and no others.
  video.ScrollUp(1, 0x07, 5, 0, 7, 79);
  EXPECT_EQ(video.TakeDirtyRows(), 0b111u << 5);
}

TEST(VideoMemoryTrackingTest, ScrollMovesOnlyTheRectangle) {
  VideoMemory video;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 80; ++c) video.Put(r, c, Cell{static_cast<std::uint8_t>('a' + r), 0x1E});
  }
  video.ScrollUp(2, 0x07, 0, 10, 3, 19);
  EXPECT_EQ(video.At(0, 10), (Cell{'c', 0x1E}));
  EXPECT_EQ(video.At(1, 19), (Cell{'d', 0x1E}));
  EXPECT_EQ(video.At(2, 10), (Cell{' ', 0x07}));
  EXPECT_EQ(video.At(3, 19), (Cell{' ', 0x07}));
  EXPECT_EQ(video.At(0, 9), (Cell{'a', 0x1E}));
  EXPECT_EQ(video.At(0, 20), (Cell{'a', 0x1E}));
  // The first scroll left "c", "d" and two blank rows. Moving down one puts "c" in row 1 and a new
  // 70h blank in row 0; row 3 gets the older 07h blank from row 2.
  video.ScrollDown(1, 0x70, 0, 10, 3, 19);
  EXPECT_EQ(video.At(0, 10), (Cell{' ', 0x70}));
  EXPECT_EQ(video.At(1, 10), (Cell{'c', 0x1E}));
  EXPECT_EQ(video.At(3, 10), (Cell{' ', 0x07}));
}

}  // namespace
}  // namespace kvt::host
