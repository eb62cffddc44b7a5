/*
 * Checks how the bytes of text cells become characters on a terminal: first the code conversion by
 * itself, then whole rows, then each possible byte and byte pair. Rows are written into a
 * VideoMemory and read back through DumpScreen, or given straight to ConvertRow where the width
 * and cell count of a glyph matter. The tests share one CP932 table and one glyph table, both
 * const, so their order does not matter.
 */
#include "host/video/cell_glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/shift_jis_tables.h"
#include "host/video/headless_screen.h"

namespace kvt::host {
namespace {

using testing::SharedCp932;
using testing::SharedGlyphs;

std::string Text(const Glyph& g) {
  return std::string(g.utf8.data(), g.size);
}

// Row 0 of a screen holding the bytes from column 0, as the dump shows it.
std::string RowText(const std::string& bytes, int column = 0) {
  // Cells that are not written show as blanks, and the expected strings end at the last character
  // shown, without the blanks that fill the row.
  VideoMemory video;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    video.Put(0, column + static_cast<int>(i), Cell{static_cast<std::uint8_t>(bytes[i]), 0x07});
  }
  std::string dump = DumpScreen(video, SharedGlyphs());
  return dump.substr(0, dump.find('\n'));
}

// Decodes UTF-8 (as the converter produced it) into code points.
std::vector<char32_t> CodePoints(const std::string& s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // The first byte alone gives the length, so the input must hold complete sequences. For 漢 (E6
    // BC A2) n is 3 and the mask 0Fh: 6, then 1BCh, then 6F22h.
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += static_cast<std::size_t>(n);
  }
  return out;
}

TEST(Cp932TableTest, ConvertsBothWays) {
  const Cp932Table& t = SharedCp932();
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t.PairToUnicode(0x8A, 0xBF), U'漢');
  EXPECT_EQ(t.PairToUnicode(0x84, 0x9F), U'─');
  // 0 stands for a pair without a character; in the other direction a size of 0 says the same.
  EXPECT_EQ(t.PairToUnicode(0x85, 0x40), 0u);  // unassigned
  EXPECT_EQ(t.PairToUnicode(0xF0, 0x40), 0u);  // user-defined area
  EXPECT_EQ(t.FromUnicode(U'漢'), (ShiftJisCode{{0x8A, 0xBF}, 2}));
  EXPECT_EQ(t.FromUnicode(U'ｶ'), (ShiftJisCode{{0xB6, 0}, 1}));
  EXPECT_EQ(t.FromUnicode(U'A'), (ShiftJisCode{{'A', 0}, 1}));
  EXPECT_EQ(t.FromUnicode(U'한').size, 0);
  EXPECT_EQ(t.FromUnicode(0x1F600).size, 0);
  // ∵ is in JIS X 0208 (81E6h) and again in the NEC row 13 (879Ah):
  // both show as ∵, and a typed ∵ gets the standard code.
  EXPECT_EQ(t.PairToUnicode(0x81, 0xE6), U'∵');
  EXPECT_EQ(t.PairToUnicode(0x87, 0x9A), U'∵');
  EXPECT_EQ(t.FromUnicode(U'∵'), (ShiftJisCode{{0x81, 0xE6}, 2}));
  // A best fit into ASCII: the yen sign is typed as 5Ch, as on the PC.
  EXPECT_EQ(t.FromUnicode(U'¥'), (ShiftJisCode{{0x5C, 0}, 1}));
}

struct RowCase {
  const char* name;
  std::string bytes;
  std::string shown;
};

TEST(CellGlyphsTest, RowsShowAsTheirCharacters) {
  // The literal before "ab" is split because a hex escape takes in every hex digit after it.
  // Strings holding byte 0 need an explicit length, or they would end there. In 88 88 9F the first
  // two bytes are used up as a pair, so the 9F is left alone and does not form 亜 with the second
  // 88.
  const RowCase cases[] = {
      {"kanji", "\x8A\xBF\x8E\x9A", "漢字"},
      {"half-width katakana", "\xB6\xC0\xB6\xC5\xDF\xA1", "ｶﾀｶﾅﾟ｡"},
      {"text after a narrow pair keeps its column",
       "\x84\x9F"
       "ab",
       "─ ab"},
      {"narrow Greek and circle", "\x83\xBFx\x81\x9By", "α x○ y"},
      {"full-width letter", "\x82\x60Z", "ＡZ"},
      {"pairs are counted from column 0", "a\x88\x9F\x88\x9F", "a亜亜"},
      {"lead byte then a byte that is no trail", "\x88 Z", "␦ Z"},
      {"lead byte then a lead byte: paired, no character", "\x88\x88\x9F", "␦␦␦"},
      {"invalid pair", "\x85\x40|", "␦␦|"},
      {"user-defined area", "\xF0\x40|", "␦␦|"},
      {"bytes that are no character", std::string("\x80\xA0\xFD\xFE\xFF", 5), "␦␦␦␦␦"},
      {"byte 0 and blank", std::string("\0 \0x", 4), "   x"},
      {"some control bytes", "\x01\x07\x0A\x0D\x1B\x1F\x7F", "␁␇␊␍␛␟␡"},
      {"ASCII", "Hello, ~\\", "Hello, ~\\"},
  };
  for (const RowCase& c : cases) EXPECT_EQ(RowText(c.bytes), c.shown) << c.name;
}

TEST(CellGlyphsTest, HalfPairInTheLastColumnIsASubstitute) {
  VideoMemory video;
  video.Put(0, 78, Cell{'x', 0x07});
  video.Put(0, 79, Cell{0x88, 0x07});
  // 88 9F would be 亜 if the end of row 0 were joined to the start of row 1.
  video.Put(1, 0, Cell{0x9F, 0x07});  // no pairing across rows
  std::string dump = DumpScreen(video, SharedGlyphs());
  EXPECT_EQ(dump.substr(0, dump.find('\n')), std::string(78, ' ') + "x␦");
  // ␦ is three bytes in UTF-8, hence the length of 3.
  EXPECT_EQ(dump.substr(dump.find('\n') + 1, 3), "␦");

  std::array<Cell, VideoMemory::kColumns> row{};
  row[79] = Cell{0x88, 0x07};
  RowGlyphs line;
  SharedGlyphs().ConvertRow(row.data(), nullptr, line);
  ASSERT_NE(line.at[79], nullptr);
  // A lone lead byte must claim one cell only, as there is no column 80 for a second half.
  EXPECT_EQ(line.at[79]->cells, 1);
  EXPECT_EQ(Text(*line.at[79]), "␦");
}

TEST(CellGlyphsTest, PairsTakeTwoCellsAndSayHowWideTheyAre) {
  std::array<Cell, VideoMemory::kColumns> row{};
  const std::uint8_t bytes[] = {0x8A, 0xBF, 0x84, 0x9F, 'a', 0xB6};
  for (std::size_t i = 0; i < sizeof bytes; ++i) row[i].ch = bytes[i];
  RowGlyphs line;
  SharedGlyphs().ConvertRow(row.data(), nullptr, line);
  ASSERT_NE(line.at[0], nullptr);
  EXPECT_EQ(line.at[0]->cells, 2);
  EXPECT_EQ(line.at[0]->width, 2);  // 漢
  // Null marks a cell already covered by the glyph to its left.
  EXPECT_EQ(line.at[1], nullptr);
  ASSERT_NE(line.at[2], nullptr);
  EXPECT_EQ(line.at[2]->cells, 2);
  EXPECT_EQ(line.at[2]->width, 1);  // ─, padded with a blank
  EXPECT_EQ(line.at[3], nullptr);
  EXPECT_EQ(Text(*line.at[4]), "a");
  EXPECT_EQ(Text(*line.at[5]), "ｶ");
  EXPECT_EQ(line.at[5]->width, 1);
}

bool IsControl(char32_t c) {
  // The range 80h to 9Fh counts too: terminals may act on those codes, 9Bh for one starting a
  // control sequence.
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

TEST(CellGlyphsTest, NoByteOrPairBecomesAControlCharacter) {
  const CellGlyphs& glyphs = SharedGlyphs();
  for (int b = 0; b < 256; ++b) {
    const Glyph& g = glyphs.Single(static_cast<std::uint8_t>(b));
    std::vector<char32_t> cps = CodePoints(Text(g));
    ASSERT_EQ(cps.size(), 1u) << b;
    EXPECT_FALSE(IsControl(cps[0])) << "byte " << b;
    EXPECT_EQ(g.width, 1) << b;
    if (b < 0x20 || b == 0x7F || b == 0x80 || b == 0xA0 || b >= 0xFD) {
      // Substitutes come from U+2400 upwards, such as ␁ (U+2401) for byte 1 and ␦ (U+2426). Byte 0
      // is exempt because it shows as a blank.
      EXPECT_TRUE(b == 0 || cps[0] >= 0x2400) << "byte " << b << " needs a substitute";
    }
  }
  int characters = 0;
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      const Glyph* g =
          glyphs.Pair(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      if (g == nullptr) continue;
      ++characters;
      ASSERT_TRUE(Cp932Table::IsLead(static_cast<std::uint8_t>(lead)));
      std::vector<char32_t> cps = CodePoints(Text(*g));
      ASSERT_EQ(cps.size(), 1u);
      EXPECT_FALSE(IsControl(cps[0])) << lead << " " << trail;
      EXPECT_TRUE(g->width == 1 || g->width == 2);
    }
  }
  // Pairs without a glyph are skipped above, so an empty table would pass every check in the loop;
  // this count catches that. JIS X 0208 alone, with 6879 characters, would not reach it.
  EXPECT_GT(characters, 7000);  // JIS X 0208 and the extensions are there
}

}  // namespace
}  // namespace kvt::host
