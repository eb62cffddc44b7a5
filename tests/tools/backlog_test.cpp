// The backlog store fed byte by byte: how received bytes become lines, the
// ring of 432 lines and its wrap, the viewer's mark when its slot is
// reused, and a TAB through the real receive path.
#include "tools/backlog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "core/received_data.h"
#include "tools/backlog_lines.h"
#include "widgets/dialog_bench.h"

namespace kvt::testing {
namespace {

const std::string kFull(kBacklogLineSize, 'x');

struct StoreCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // held, oldest first; the last is the current line
};

class BacklogStoreTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(BacklogStoreTest, KeepsTheLinesTheBytesMake) {
  ConsoleBench bench;
  StoreBytes(bench.sys, GetParam().bytes);
  EXPECT_EQ(HeldLines(bench.sys.backlog), GetParam().lines);
  EXPECT_EQ(bench.sys.backlog.oldest_line, 0) << "nothing wrapped";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BacklogStoreTest,
    ::testing::Values(
        StoreCase{.name = "CrEndsTheLineAndLfIsDropped", .bytes = "AB\r\nX", .lines = {"AB", "X"}},
        StoreCase{.name = "HundredBytesFillOneLineAndStartTheNext",
                  .bytes = std::string(100, 'x'),
                  .lines = {kFull, std::string(20, 'x')}},
        StoreCase{.name = "EscIsKeptAsCaret", .bytes = "\x1b[2J", .lines = {"^[2J"}},
        // The 80th byte ends the line; the CR then ends the empty line
        // the full one opened.
        StoreCase{.name = "FullLineThenCr", .bytes = kFull + "\r", .lines = {kFull, "", ""}},
        StoreCase{.name = "ControlBytesUpToSubAreDropped",
                  .bytes = std::string("a\0\x01\x07\x08\x0a\x0b\x0c\x1a", 9) + "b",
                  .lines = {"ab"}},
        StoreCase{.name = "BytesFrom1CAndUpAreKept",
                  .bytes = "\x1c\x1d\x1e\x1f \x7f\x80\xff",
                  .lines = {"\x1c\x1d\x1e\x1f \x7f\x80\xff"}},
        // 日 (93h FAh) that reaches the 80th byte is split between lines.
        StoreCase{.name = "DoubleByteSplitAtTheEndOfALine",
                  .bytes = std::string(79, 'x') + "\x93\xfa",
                  .lines = {std::string(79, 'x') + "\x93", "\xfa"}},
        StoreCase{.name = "NothingReceived", .bytes = "", .lines = {""}},
        StoreCase{.name = "CrAloneMakesEmptyLines", .bytes = "\r\r", .lines = {"", "", ""}}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

TEST(BacklogStoreSlotTest, AShortLineEndsWithZeroAndAFullOneHasNoTerminator) {
  ConsoleBench bench;
  BacklogState& b = bench.sys.backlog;
  b.store.fill(0xEE);  // whatever an earlier line left in the slots
  b.store[0] = 0;
  StoreBytes(bench.sys, "abc");
  EXPECT_EQ(b.store[3], 0) << "the partial line is terminated";
  EXPECT_EQ(b.write_pos, 3);
  StoreBytes(bench.sys, "\r" + kFull);
  EXPECT_EQ(b.store[3], 0);
  EXPECT_EQ(b.store[kBacklogLineSize + 79], 'x');
  EXPECT_EQ(b.store[std::size_t{2} * kBacklogLineSize], 0) << "the next line starts empty";
  EXPECT_EQ(b.current_line, 2 * kBacklogLineSize);
  EXPECT_EQ(b.write_pos, 2 * kBacklogLineSize);
}

// The whole ring: 432 slots. Lines ended by CR and lines that end by
// filling up wrap alike.
TEST(BacklogStoreRingTest, TheOldestHeldLineIs431LinesBeforeTheCurrentOne) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "full lines" : "lines ended by CR");
    ConsoleBench bench;
    const int fed = kBacklogLines + 45;
    for (int n = 1; n <= fed; ++n) {
      StoreBytes(bench.sys, full ? NumberedFullLine(n) : "line " + std::to_string(n) + "\r");
    }
    const std::vector<std::string> lines = HeldLines(bench.sys.backlog);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kBacklogLines));
    const auto line = [&](int n) {
      return full ? NumberedFullLine(n) : "line " + std::to_string(n);
    };
    EXPECT_EQ(lines.front(), line(fed - 430));
    EXPECT_EQ(lines[lines.size() - 2], line(fed));
    EXPECT_EQ(lines.back(), "") << "the current line";
    for (const std::string& held : lines) EXPECT_NE(held, line(fed - 431)) << "433rd line ago";
  }
}

TEST(BacklogStoreRingTest, TheFirstWrapMakesTheSecondSlotTheOldest) {
  ConsoleBench bench;
  BacklogState& b = bench.sys.backlog;
  for (int n = 1; n < kBacklogLines; ++n) StoreBytes(bench.sys, "\r");
  EXPECT_EQ(b.current_line, kBacklogStoreSize - kBacklogLineSize);
  EXPECT_EQ(b.oldest_line, 0);
  StoreBytes(bench.sys, "last\r");
  EXPECT_EQ(b.current_line, 0);
  EXPECT_EQ(b.write_pos, 0);
  EXPECT_EQ(b.oldest_line, kBacklogLineSize);
  EXPECT_EQ(HeldLines(b).size(), static_cast<std::size_t>(kBacklogLines));
  StoreBytes(bench.sys, "\r");
  EXPECT_EQ(b.current_line, kBacklogLineSize);
  EXPECT_EQ(b.oldest_line, 2 * kBacklogLineSize);
}

struct MarkCase {
  const char* name;
  int lines_before;   // lines ended before the mark is set
  int mark_slot;      // the slot marked
  int lines_after;    // lines ended after it
  int expected_slot;  // where the mark is then
};

TEST(BacklogMarkTest, TheMarkMovesToTheOldestLineWhenItsSlotIsReused) {
  const MarkCase cases[] = {
      {.name = "oldest slot reused",
       .lines_before = kBacklogLines + 5,
       .mark_slot = 6,
       .lines_after = 1,
       .expected_slot = 7},
      {.name = "slot 0 at the first wrap",
       .lines_before = 0,
       .mark_slot = 0,
       .lines_after = kBacklogLines,
       .expected_slot = 1},
      {.name = "a slot not reused yet",
       .lines_before = kBacklogLines + 5,
       .mark_slot = 100,
       .lines_after = 50,
       .expected_slot = 100},
      {.name = "a newer line before the ring is full",
       .lines_before = 10,
       .mark_slot = 3,
       .lines_after = 200,
       .expected_slot = 3},
      // Once it is the oldest line, each reuse of its slot moves it on:
      // it stays with the oldest line.
      {.name = "reused, then more lines",
       .lines_before = kBacklogLines + 5,
       .mark_slot = 6,
       .lines_after = 3,
       .expected_slot = 9},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleBench bench;
    BacklogState& b = bench.sys.backlog;
    for (int n = 0; n < c.lines_before; ++n) StoreBytes(bench.sys, "\r");
    b.backlog_mark = static_cast<std::uint16_t>(c.mark_slot * kBacklogLineSize);
    for (int n = 0; n < c.lines_after; ++n) StoreBytes(bench.sys, "\r");
    EXPECT_EQ(b.backlog_mark, c.expected_slot * kBacklogLineSize);
  }
}

// Received bytes through the UART, the driver's ring and the terminal
// loop's receive path: a TAB reaches the store as eight blanks, and a CR
// with the generated LF still ends one line.
TEST(BacklogReceivePathTest, ReceivedTextIsStoredAsTheScreenShowsIt) {
  for (const bool lf_after_cr : {false, true}) {
    SCOPED_TRACE(lf_after_cr ? "LF after received CR" : "CR alone");
    DialogBench b;
    b.sys.terminal.lf_after_received_cr = lf_after_cr ? 1 : 0;
    b.Receive("a\tb\r\n\x1b[31mred\x1b[0m\r\x93\xfa");
    while (DrainReceived(b.sys)) {
    }
    const std::string tab_line = "a" + std::string(8, ' ') + "b";
    EXPECT_EQ(HeldLines(b.sys.backlog),
              (std::vector<std::string>{tab_line, "^[31mred^[0m", "\x93\xfa"}));
    EXPECT_EQ(b.video.At(0, 8).ch, 'b') << "the screen has the TAB as a TAB";
  }
}

}  // namespace
}  // namespace kvt::testing
