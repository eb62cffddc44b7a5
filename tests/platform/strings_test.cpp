#include "platform/strings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/system.h"
#include "host/dos/posix_dos.h"

namespace kvt {
namespace {

const std::uint8_t* U(const char* s) {
  return reinterpret_cast<const std::uint8_t*>(s);
}

struct StringsFixture : ::testing::Test {
  host::FakeClock clock;
  host::Machine machine{clock};
  host::PosixDos dos{machine, {}, {}};
  System sys{Host{&clock, &machine, &dos}};
};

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
  EXPECT_EQ(ByteClass(sys, kanji, 4), ByteKind::kSingle);
  // A trail byte that is itself in a lead range ("＝" is 81h 81h): the
  // pairing, not the byte value, decides.
  const std::uint8_t equals_then_a[] = {0x81, 0x81, 'A', 0};  // "＝A"
  EXPECT_EQ(ByteClass(sys, equals_then_a, 1), ByteKind::kTrail);
  EXPECT_EQ(ByteClass(sys, equals_then_a, 2), ByteKind::kSingle);
  // Half-width katakana (B1h) are single bytes.
  const std::uint8_t katakana[] = {0xB1, 0x8A, 0xBF, 0};
  EXPECT_EQ(ByteClass(sys, katakana, 1), ByteKind::kLead);
  EXPECT_EQ(ByteClass(sys, katakana, 2), ByteKind::kTrail);
}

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
    if (row.result == 0) {
      EXPECT_EQ(m.start, row.start) << row.pattern << " in " << row.text;
      EXPECT_EQ(m.end, row.end) << row.pattern << " in " << row.text;
    }
  }
}

}  // namespace
}  // namespace kvt
