/*
 * Feeds UTF-8 bytes to ChildText in pieces and checks the Shift-JIS that comes out, with each lone
 * LF widened to CR LF. The first two tests share a helper that makes a new converter, calls
 * Convert once for each piece and Finish once after the last, so what they try hardest is the
 * state carried from piece to piece. The last test calls Convert directly, because it checks the
 * returned byte counts against buffers sized by OutputSize.
 */
#include "host/dos/child_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvt::host {
namespace {

// Built on the first call and then shared by the tests; the first test asserts that it loaded.
const Cp932Table& Table() {
  static const Cp932Table table;
  return table;
}

// Converts the pieces one after the other, as they would come off a pipe,
// and finishes.
std::string Through(const std::vector<std::string>& pieces) {
  // A new converter for each call, so that bytes or a CR held from one case cannot reach the next.
  ChildText text(Table());
  std::string out;
  for (const std::string& piece : pieces) {
    // Sized from this piece alone, although Convert may also write bytes held from earlier ones:
    // OutputSize has to leave room for those.
    std::vector<std::uint8_t> buffer(ChildText::OutputSize(piece.size()));
    const std::size_t n = text.Convert(
        std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()), buffer);
    out.append(reinterpret_cast<const char*>(buffer.data()), n);
  }
  // Room for what is still held when the input ends, as the E8 A1 of "ok\xE8\xA1", which pass
  // unchanged.
  std::vector<std::uint8_t> rest(ChildText::OutputSize(0));
  const std::size_t n = text.Finish(rest);
  out.append(reinterpret_cast<const char*>(rest.data()), n);
  return out;
}

struct TextCase {
  const char* what;
  std::vector<std::string> pieces;
  std::string expected;
};

TEST(ChildText, UnicodeBecomesShiftJisAndLinesEndInCrLf) {
  ASSERT_TRUE(Table().ok());
  const TextCase cases[] = {
      {.what = "plain text", .pieces = {"dir /w"}, .expected = "dir /w"},
      {.what = "a lone LF", .pieces = {"a\nb\n"}, .expected = "a\r\nb\r\n"},
      {.what = "CR LF stays", .pieces = {"a\r\nb"}, .expected = "a\r\nb"},
      {.what = "CR, then LF in the next piece", .pieces = {"a\r", "\nb"}, .expected = "a\r\nb"},
      {.what = "LF after text after a CR", .pieces = {"\rx\n"}, .expected = "\rx\r\n"},
      {.what = "LF LF", .pieces = {"\n\n"}, .expected = "\r\n\r\n"},
      {.what = "a kanji with 5Ch as its trail", .pieces = {"表"}, .expected = "\x95\x5C"},
      {.what = "kana and kanji", .pieces = {"日本ｶﾅ"}, .expected = "\x93\xFA\x96\x7B\xB6\xC5"},
      {.what = "a character cut between pieces",
       .pieces = {"x\xE8", "\xA1", "\xA8y"},
       .expected = "x\x95\x5Cy"},
      {.what = "no Shift-JIS form: its UTF-8 bytes",
       .pieces = {"a😀b"},
       .expected = "a\xF0\x9F\x98\x80"
                   "b"},
      {.what = "bytes that are not UTF-8", .pieces = {"\x95\x5C\xFF"}, .expected = "\x95\x5C\xFF"},
      {.what = "a lead byte before ASCII",
       .pieces = {"\xE8"
                  "a\n"},
       .expected = "\xE8"
                   "a\r\n"},
      {.what = "an overlong form", .pieces = {"\xC0\xAF"}, .expected = "\xC0\xAF"},
      {.what = "a surrogate", .pieces = {"\xED\xA0\x80"}, .expected = "\xED\xA0\x80"},
      {.what = "a cut character at the end", .pieces = {"ok\xE8\xA1"}, .expected = "ok\xE8\xA1"},
      {.what = "a broken sequence before a character",
       .pieces = {"\xE8\xA1", "表"},
       .expected = "\xE8\xA1\x95\x5C"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Through(c.pieces), c.expected) << c.what;
  }
}

TEST(ChildText, ThePiecesMayBeCutAnywhere) {
  const std::string whole = "表示\r\nline\nｶﾅ😀\xFF end\n";
  const std::string expected = Through({whole});
  // Both ends are included, so an empty first piece and an empty last one are tried too.
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    EXPECT_EQ(Through({whole.substr(0, cut), whole.substr(cut)}), expected) << "cut at " << cut;
  }
  // Byte by byte too.
  std::vector<std::string> bytes;
  for (char c : whole) bytes.emplace_back(1, c);
  EXPECT_EQ(Through(bytes), expected);
}

TEST(ChildText, TheOutputNeverOutgrowsItsRoom) {
  // The worst cases: every byte an LF, and broken sequences held from one
  // piece to be passed at the next.
  ChildText text(Table());
  // Three bytes of a four-byte character: all are held, so Convert reports 0 bytes written.
  const std::string held = "\xF0\x9F\x98";
  std::vector<std::uint8_t> room(ChildText::OutputSize(held.size()));
  EXPECT_EQ(text.Convert(std::span(reinterpret_cast<const std::uint8_t*>(held.data()), held.size()),
                         room),
            0u);
  // The first LF proves the held sequence broken. Its 3 bytes come out first, then 8 LFs as 16
  // bytes: 19 in all from a piece of 8.
  const std::string lines(8, '\n');
  std::vector<std::uint8_t> out(ChildText::OutputSize(lines.size()));
  EXPECT_EQ(text.Convert(
                std::span(reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()), out),
            held.size() + 2 * lines.size());
}

}  // namespace
}  // namespace kvt::host
