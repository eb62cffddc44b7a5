/*
 * Checks the text of received bytes that a waiting script searches: how it fills and drops its
 * oldest characters, when it settles, and how a pattern matches with and without wildcards. Bytes
 * enter one at a time through AppendReceived, while the pattern is written straight into the
 * script's pattern buffer, ended by a zero; the searches take both from the shared system state. A
 * wait search is started once, with the pattern already in place, and continued as bytes arrive.
 * MatchWaitString, which looks through the whole text, serves as the measure for its answers.
 */
#include "script/received_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/script_bench.h"
#include "system/system.h"

namespace kvt {
namespace {

using testing::ScriptBench;

struct ReceivedTextTest : ::testing::Test {
  ScriptBench b;

  void Append(std::string_view bytes) {
    for (char c : bytes) AppendReceived(b.sys, static_cast<std::uint8_t>(c));
  }
  // Takes the text by its count and then checks the byte behind it, so each test that reads the
  // text also checks that the zero moved along with it.
  std::string Text() const {
    const ReceivedText& r = b.sys.script.received;
    const std::string text(reinterpret_cast<const char*>(ReceivedChars(r)), r.count);
    EXPECT_EQ(ReceivedChars(r)[r.count], 0) << "the text is zero-terminated";
    return text;
  }
  // The text is cleared first, so an earlier pattern's text cannot give a match and one test can
  // run a whole table. The pattern and its zero must fit the pattern buffer.
  bool Match(std::string_view pattern, std::string_view received, bool wildcards) {
    ClearReceived(b.sys);
    Append(received);
    std::uint8_t* p = b.sys.script.pattern.data();
    std::memcpy(p, pattern.data(), pattern.size());
    p[pattern.size()] = 0;
    return MatchWaitString(b.sys, wildcards);
  }
};

TEST_F(ReceivedTextTest, AppendKeepsTheTextZeroTerminatedAndMarksNewData) {
  Append("login:");
  const ReceivedText& r = b.sys.script.received;
  EXPECT_EQ(Text(), "login:");
  EXPECT_EQ(r.new_data, 1);
}

TEST_F(ReceivedTextTest, AZeroByteIsNotStored) {
  // The length is given because a plain literal would end at its zero byte and the "c" would never
  // be sent.
  Append(std::string("ab\0c", 4));
  EXPECT_EQ(Text(), "abc");
  EXPECT_EQ(b.sys.script.received.count, 3);
}

TEST_F(ReceivedTextTest, AfterKeepingTheMostCharactersEachNewOneDropsTheOldest) {
  std::string sent;
  // Fills the text exactly to its limit, where nothing may be dropped yet. The running letters
  // make a shift by a single place visible.
  for (int i = 0; i < kReceivedTextMax; ++i) sent.push_back(static_cast<char>('A' + i % 26));
  Append(sent);
  ASSERT_EQ(b.sys.script.received.count, kReceivedTextMax);
  EXPECT_EQ(Text(), sent);

  Append("12");
  const ReceivedText& r = b.sys.script.received;
  EXPECT_EQ(r.count, kReceivedTextMax);
  // Two new characters push out exactly two old ones, so the text now begins with the third one
  // sent.
  EXPECT_EQ(Text(), sent.substr(2) + "12");

  // Through several times the text's size, the text is always the newest
  // characters, in order.
  std::string all = sent + "12";
  // With 1019 characters kept this makes 3064 appends, and the text is compared after each of
  // them, so an error at a single position of the buffer cannot slip through.
  for (int i = 0; i < 3 * kReceivedTextMax + 7; ++i) {
    const std::string c(1, static_cast<char>('a' + i % 23));
    Append(c);
    all += c;
    ASSERT_EQ(Text(), all.substr(all.size() - kReceivedTextMax)) << "after " << i;
  }
}

TEST_F(ReceivedTextTest, ClearEmptiesTheTextAndBothFlags) {
  Append("xyz");
  // Set by hand, since appending does not set it; otherwise its zero below would prove nothing.
  b.sys.script.received.settled = 1;
  ClearReceived(b.sys);
  const ReceivedText& r = b.sys.script.received;
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(ReceivedChars(r)[0], 0);
  EXPECT_EQ(r.new_data, 0);
  EXPECT_EQ(r.settled, 0);
}

TEST_F(ReceivedTextTest, TextSettlesOnceTheLineWasQuietForTheIdleLimit) {
  const ReceivedText& r = b.sys.script.received;
  b.sys.platform.idle_stopwatch.state = kStopwatchIdle;  // restarted by the byte that arrived
  Append("OK\r");
  // The first tick starts the measuring. The text has not settled after 200 ms and has after 400,
  // so the idle limit lies between the two.
  IdleTickReceived(b.sys);
  b.clock.Advance(200 * host::kMilli);
  IdleTickReceived(b.sys);
  EXPECT_EQ(r.settled, 0);
  EXPECT_EQ(r.new_data, 1);

  b.clock.Advance(200 * host::kMilli);
  IdleTickReceived(b.sys);
  EXPECT_EQ(r.settled, 1);
  // Settling uses up the mark for new data, so the same bytes do not count as newly arrived again.
  EXPECT_EQ(r.new_data, 0);
}

TEST_F(ReceivedTextTest, AQuietLineWithNothingNewDoesNotSettle) {
  b.sys.platform.idle_stopwatch.state = kStopwatchIdle;
  // A whole second is far past the limit, yet nothing was appended and new_data is 0, so quiet
  // alone must not settle the text.
  IdleTickReceived(b.sys);
  b.clock.Advance(1 * host::kSecond);
  IdleTickReceived(b.sys);
  EXPECT_EQ(b.sys.script.received.settled, 0);
}

struct MatchCase {
  const char* pattern;
  const char* received;
  bool found;
};

TEST_F(ReceivedTextTest, PlainPatternsCompareEveryByte) {
  // In the first row the match tried at the first "x" fails at its fifth character, and the right
  // one starts two characters later, inside the part already compared. A search that went on
  // behind the failed part would miss it.
  const MatchCase cases[] =
      {
          {"x x y", "x x x y", true},    {"word", "a word here", true},
          {"here", "a word here", true}, {"hered", "a word here", false},
          {"a?c", "abc", false},  // no wildcards: "?" is a question mark
          {"a?c", "xa?c", true},         {"#13_", "#13_", true},  // no escapes either
          {"#13_", "\r", false},         {"\\?", "\\?", true},
          {"abcd", "abc", false},
      };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(Match(c.pattern, c.received, false), c.found) << c.pattern << " in " << c.received;
  }
}

TEST_F(ReceivedTextTest, WildcardElements) {
  // Each wildcard takes exactly one character and needs one to be there: "N#" fails on "N", and
  // "a?c" fails on "ac".
  const MatchCase cases[] = {
      {"x x y", "x x x y", true},
      {"a?c", "zabcz", true},
      {"a?c", "ac", false},
      {"\\?", "abc", false},  // a backslash before "?" matches a question mark only
      {"\\?", "why?", true},
      {"#", "abc", false},
      {"#", "ab7", true},
      {"N#", "N", false},
      {"&", "123", false},  // anything but a digit
      {"&", "12 3", true},
      {"1&3", "1x3", true},
      {"1&3", "123", false},
      {"\\#", "5", false},
      {"\\#", "#", true},
      {"\\&", "a", false},
      {"\\&", "&", true},
      {"\\\\", "\\", true},
      {"\\\\", "a", false},
      // Before any other byte the backslash matches itself and that byte
      // is the next element.
      {"\\a", "\\a", true},
      {"\\a", "a", false},
      {"\\#", "\\1", false},
      {"x\\?#", "x\\a1", false},
      {"\\z#", "\\z1", true},
      // A backslash at the end ends the pattern.
      {"ok\\", "ok", true},
      {"ok\\", "o", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(Match(c.pattern, c.received, true), c.found) << c.pattern << " in " << c.received;
  }
}

TEST_F(ReceivedTextTest, AMatchAtTheVeryEndOfAFullText) {
  // The pattern's last character is the last one kept. "ENDS" and "END?" need one character more,
  // and the terminating zero must not serve as it, not even for the wildcard.
  std::string sent(kReceivedTextMax - 3, '-');
  sent += "END";
  EXPECT_TRUE(Match("END", sent, false));
  EXPECT_FALSE(Match("E#D", sent, false));
  EXPECT_TRUE(Match("E?D", sent, true));
  EXPECT_FALSE(Match("ENDS", sent, false));
  EXPECT_FALSE(Match("END?", sent, true));
}

// A wait looks a little further at each turn; whatever the text, the
// search that continues where it left off answers as the search of the
// whole text does, at every character, through a text that has passed its
// 1019 characters.
TEST_F(ReceivedTextTest, AContinuedSearchAnswersAsTheWholeSearch) {
  const struct {
    const char* pattern;
    bool wildcards;
  } patterns[] = {
      {.pattern = "login:", .wildcards = false}, {.pattern = "x x y", .wildcards = false},
      {.pattern = "E#D", .wildcards = true},     {.pattern = "ERROR ###", .wildcards = true},
      {.pattern = "\\z#?", .wildcards = true},   {.pattern = "a", .wildcards = false},
      {.pattern = "ok\\", .wildcards = true},
  };
  // Near misses, then each pattern's match arriving character by character
  // after the oldest characters are being dropped.
  std::string noise;
  // Longer than twice the limit, so the oldest characters are dropped well before the ending
  // arrives. The repeated piece holds near misses such as "ERROR 12A", which fails "ERROR ###" at
  // its last digit.
  while (noise.size() < 2 * kReceivedTextMax + 40) {
    noise += "logi x x ERROR 12A E?D \\zq ";
  }
  const char* endings[] = {"login:", "x x x y", "E7D", "ERROR 123", "\\z1!", "a", "ok"};
  for (const auto& p : patterns) {
    // Each pattern meets each ending, not just its own, so the two searches must also agree where
    // there is nothing to find up to the last character.
    for (const char* ending : endings) {
      SCOPED_TRACE(std::string(p.pattern) + " before " + ending);
      ClearReceived(b.sys);
      std::uint8_t* buffer = b.sys.script.pattern.data();
      std::memcpy(buffer, p.pattern, std::strlen(p.pattern) + 1);
      const std::string text = noise + ending;
      // The search starts with part of the text there already.
      Append(text.substr(0, 10));
      StartWaitSearch(b.sys, p.wildcards);
      bool found = ContinueWaitSearch(b.sys, p.wildcards);
      ASSERT_EQ(found, MatchWaitString(b.sys, p.wildcards));
      // Stops at the first match, as the continued search has then given its answer; before that
      // the two searches are compared after every single byte.
      for (std::size_t i = 10; i < text.size() && !found; ++i) {
        Append(text.substr(i, 1));
        found = ContinueWaitSearch(b.sys, p.wildcards);
        ASSERT_EQ(found, MatchWaitString(b.sys, p.wildcards)) << "after " << i + 1;
      }
    }
  }
}

TEST_F(ReceivedTextTest, AContinuedSearchAfterAClearLooksAtTheWholeNewText) {
  std::uint8_t* buffer = b.sys.script.pattern.data();
  std::memcpy(buffer, "ready", 6);
  Append(std::string(kReceivedTextMax, '.'));
  StartWaitSearch(b.sys, false);
  EXPECT_FALSE(ContinueWaitSearch(b.sys, false));
  // The search has already passed 1019 characters, while the new text has five. A place remembered
  // from the old text would lie beyond the new one and "ready" would be missed.
  ClearReceived(b.sys);
  Append("ready");
  EXPECT_TRUE(ContinueWaitSearch(b.sys, false));
}

}  // namespace
}  // namespace kvt
