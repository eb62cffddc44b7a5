/*
 * Checks the byte-string helpers on zero-terminated or counted runs of bytes. The lead-byte tests
 * need a whole System, because the lookup goes through its DOS; the rest call plain functions on
 * raw pointers. Most helpers report 0 for success, found or equal and 1 otherwise, so an expected
 * 0 is the good outcome. Many cases sit at a limit: the last allowed byte, an empty string, a zero
 * count.
 */
#include "platform/strings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "system/system.h"

namespace kvt {
namespace {

const std::uint8_t* U(const char* s) {
  return reinterpret_cast<const std::uint8_t*>(s);
}

// Members are built in declaration order: the clock before the machine that takes it, both before
// the DOS, and the System last, since it is handed all of them.
struct StringsFixture : ::testing::Test {
  host::FakeClock clock;
  host::Machine machine{clock};
  host::PosixDos dos{machine, {}, {}};
  host::VideoMemory video;
  host::AbsentParts absent;
  System sys{Host{.clock = clock,
                  .machine = machine,
                  .dos = dos,
                  .video = video,
                  .keyboard = absent.keyboard,
                  .status = absent.status,
                  .charset = absent.charset,
                  .port_opener = absent.port_opener}};
};

// The rows sit on both sides of each range edge: 81h to 9Fh and E0h to FCh lead, while 80h, A0h,
// DFh and FDh do not.
TEST_F(StringsFixture, LeadBytesFollowTheDosTable) {
  struct Row {
    std::uint8_t byte;
    bool lead;
  } rows[] = {{0x00, false}, {0x41, false}, {0x80, false}, {0x81, true},
              {0x9F, true},  {0xA0, false}, {0xB1, false}, {0xDF, false},
              {0xE0, true},  {0xFC, true},  {0xFD, false}, {0xFF, false}};
  for (const Row& row : rows) EXPECT_EQ(IsLeadByte(sys, row.byte), row.lead) << int(row.byte);
}

TEST_F(StringsFixture, ByteClassWalksPairsFromTheStart) {
  // "漢字" (8Ah BFh, 8Eh 9Ah): the second kanji starts at 2, its trail is 3.
  const std::uint8_t kanji[] = {0x8A, 0xBF, 0x8E, 0x9A, 0};
  EXPECT_EQ(ByteClass(sys, kanji, 0), ByteKind::kLead);
  EXPECT_EQ(ByteClass(sys, kanji, 1), ByteKind::kTrail);
  EXPECT_EQ(ByteClass(sys, kanji, 2), ByteKind::kLead);
  EXPECT_EQ(ByteClass(sys, kanji, 3), ByteKind::kTrail);
  // Index 4 is the closing zero, which counts as a single byte.
  EXPECT_EQ(ByteClass(sys, kanji, 4), ByteKind::kSingle);
  // A trail byte that is itself in a lead range ("＝" is 81h 81h): the
  // pairing, not the byte value, decides.
  const std::uint8_t equals_then_a[] = {0x81, 0x81, 'A', 0};  // "＝A"
  EXPECT_EQ(ByteClass(sys, equals_then_a, 1), ByteKind::kTrail);
  EXPECT_EQ(ByteClass(sys, equals_then_a, 2), ByteKind::kSingle);
  // Half-width katakana (B1h) are single bytes.
  const std::uint8_t katakana[] = {0xB1, 0x8A, 0xBF, 0};
  // B1h takes no partner, so the pair starts at the odd index 1. Taking B1h as a lead would turn
  // 8Ah into a trail.
  EXPECT_EQ(ByteClass(sys, katakana, 1), ByteKind::kLead);
  EXPECT_EQ(ByteClass(sys, katakana, 2), ByteKind::kTrail);
}

// The end is one past the match: "xxy" in "xxxy" starts at 1 and ends at 1 + 3 = 4. An empty
// pattern is found only in an empty text.
TEST(FindSubstring, FindsTheFirstOccurrence) {
  struct Row {
    const char* pattern;
    const char* text;
    int result, start, end;
  } rows[] = {
      {"xxy", "xxxy", 0, 1, 4},  // the failed start at 0 must not skip the one at 1
      {"abc", "abc", 0, 0, 3},      {"c", "abc", 0, 2, 3},  {"abcd", "abc", 1, 0, 0},
      {"b", "", 1, 0, 0},           {"", "", 0, 0, 0},      {"", "abc", 1, 0, 0},
      {"aab", "aaab aab", 0, 1, 4}, {"zz", "abc", 1, 0, 0},
  };
  for (const Row& row : rows) {
    SubstringMatch m = FindSubstring(U(row.pattern), U(row.text));
    EXPECT_EQ(m.result, row.result) << row.pattern << " in " << row.text;
    // Start and end are compared only for a match; the zeros in the other rows are fillers.
    if (row.result == 0) {
      EXPECT_EQ(m.start, row.start) << row.pattern << " in " << row.text;
      EXPECT_EQ(m.end, row.end) << row.pattern << " in " << row.text;
    }
  }
}

TEST(StringsEqual, ComparesUpToTheZero) {
  EXPECT_EQ(StringsEqual(U("ABC"), U("ABC")), 0);
  EXPECT_EQ(StringsEqual(U(""), U("")), 0);
  EXPECT_EQ(StringsEqual(U("ABC"), U("ABD")), 1);
  EXPECT_EQ(StringsEqual(U("AB"), U("ABC")), 1);  // a prefix is not equal
  // Both orders are tried, as either string may be the one that ends first.
  EXPECT_EQ(StringsEqual(U("ABC"), U("AB")), 1);
  EXPECT_EQ(StringsEqual(U("abc"), U("ABC")), 1);  // case counts
}

TEST(CopyUntil, CopiesTheTerminatorOrStopsAtTheMaximum) {
  struct Row {
    const char* source;
    char terminator;
    int maximum;
    int result, count;
  } rows[] = {
      {"AB\rCD", '\r', 10, 0, 3},                         // the terminator is copied and counted
      {"ABCDEF", '\r', 4, 1, 4},  {"ABC", 'C', 3, 0, 3},  // met as the last allowed byte
      {"ABC", 'C', 2, 1, 2},      {"ABC", 'X', 0, 1, 0}, {"A\0B", 0, 8, 0, 2},  // a zero terminator
  };
  for (const Row& row : rows) {
    std::array<std::uint8_t, 12> destination;
    // The filler shows where writing stopped. The array is longer than the largest maximum, 10, so
    // the byte at the count can always be looked at.
    destination.fill(0xEE);
    CopyResult r = CopyUntil(U(row.source), destination.data(),
                             static_cast<std::uint8_t>(row.terminator), row.maximum);
    EXPECT_EQ(r.result, row.result) << row.source;
    EXPECT_EQ(r.count, row.count) << row.source;
    EXPECT_EQ(std::memcmp(destination.data(), row.source, r.count), 0) << row.source;
    EXPECT_EQ(destination[r.count], 0xEE) << row.source;  // nothing behind the count
  }
  std::array<std::uint8_t, 8> to{};
  CopyResult across = CopyAcross(U("XY\n"), to.data(), '\n', 8, CopyDirection::kBacklogToMain);
  EXPECT_EQ(across.result, 0);
  EXPECT_EQ(across.count, 3);
  // The copy ends at the LF and brings no zero; the one that ends this string comes from the
  // cleared array.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(to.data())), "XY\n");
}

TEST(CopyBytes, CopiesExactlyTheCount) {
  std::array<std::uint8_t, 6> to;
  to.fill('.');
  CopyBytes(U("abcdef"), to.data(), 3);
  EXPECT_EQ(std::string(to.begin(), to.end()), "abc...");
  CopyBytes(U("xyz"), to.data(), 0);  // no count, no copy
  // The count is signed: a negative one copies nothing, just as 0 does.
  CopyBytes(U("xyz"), to.data(), -2);
  EXPECT_EQ(std::string(to.begin(), to.end()), "abc...");
}

// In the first row the run 1 to 4 moves to 3 to 6. Copied from its low end, "1" would overwrite
// the "3" before that was read, so an upward move has to start at the last byte.
TEST(ShiftBytes, MovesARunWithinItsBuffer) {
  struct Row {
    int position, count, distance;
    ShiftDirection direction;
    const char* after;
  } rows[] = {
      // Up: the position is the run's last byte; the run overlaps its target.
      {4, 4, 2, ShiftDirection::kUp, "0121234789"},
      {9, 1, 0, ShiftDirection::kUp, "0123456789"},
      // Down: the position is the run's first byte.
      {3, 5, 2, ShiftDirection::kDown, "0345676789"},
      {5, 5, 5, ShiftDirection::kDown, "5678956789"},
      {2, 0, 1, ShiftDirection::kDown, "0123456789"},
  };
  for (const Row& row : rows) {
    std::string text = "0123456789";
    auto* bytes = reinterpret_cast<std::uint8_t*>(text.data());
    ShiftBytes(bytes + row.position, row.count, row.distance, row.direction);
    EXPECT_EQ(text, row.after) << row.position << "/" << row.count << "/" << row.distance;
  }
}

// The three calls work on the same text, each on what the last one left.
TEST(ReplaceByte, CountsReplacementsUpToTheTerminatorOrMaximum) {
  std::string text = "a.b.c.d";
  auto* bytes = reinterpret_cast<std::uint8_t*>(text.data());
  CopyResult r = ReplaceByte(bytes, '.', '_', 0, 100);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(text, "a_b_c_d");
  // The maximum limits the bytes looked at, not the replacements: of the first four, "a_b_", two
  // are replaced, and the "_" at 5 stays.
  r = ReplaceByte(bytes, '_', '/', 0, 4);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(text, "a/b/c_d");
  r = ReplaceByte(bytes, '/', '-', 'b', 100);  // stops at its terminator
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(text, "a-b/c_d");
}

TEST(FindByte, FindsTheFirstWithinTheMaximum) {
  FindResult f = FindByte(U("abcabc"), 'c', 6);
  EXPECT_EQ(f.result, 0);
  EXPECT_EQ(f.index, 2);
  EXPECT_EQ(FindByte(U("abcabc"), 'c', 2).result, 1);
  EXPECT_EQ(FindByte(U("abc"), 'z', 4).result, 1);
  // Zero is an ordinary byte to search for: with a maximum of 3 the closing zero at index 2 is
  // still in reach.
  f = FindByte(U("ab"), 0, 3);
  EXPECT_EQ(f.result, 0);
  EXPECT_EQ(f.index, 2);
}

}  // namespace
}  // namespace kvt
