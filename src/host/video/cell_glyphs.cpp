/*
 * Looks up the UTF-8 form of each screen cell in tables the constructor fills, so scanning a row
 * encodes nothing except a character Shift-JIS lacks, the first time Foreign meets it. ConvertRow
 * hands out pointers into these tables. They stay valid while the object lives, because the tables
 * are not resized after construction and foreign_ drops no entry. TerminalRenderer depends on this
 * when it compares glyph pointers between draws.
 */
#include "host/video/cell_glyphs.h"

#include "host/video/width_oracle.h"

namespace kvt::host {

namespace {

// The first byte's high bits give the sequence length and each later byte carries six bits: U+3042
// becomes E3h 81h 82h.
Glyph Encode(char32_t c, std::uint8_t cells, std::uint8_t width) {
  Glyph g;
  g.cells = cells;
  g.width = width;
  if (c < 0x80) {
    g.utf8[0] = static_cast<char>(c);
    g.size = 1;
  } else if (c < 0x800) {
    g.utf8[0] = static_cast<char>(0xC0 | (c >> 6));
    g.utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
    g.size = 2;
  } else if (c < 0x10000) {
    g.utf8[0] = static_cast<char>(0xE0 | (c >> 12));
    g.utf8[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    g.utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
    g.size = 3;
  } else {
    g.utf8[0] = static_cast<char>(0xF0 | (c >> 18));
    g.utf8[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    g.utf8[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    g.utf8[3] = static_cast<char>(0x80 | (c & 0x3F));
    g.size = 4;
  }
  return g;
}

}  // namespace

CellGlyphs::CellGlyphs(const Cp932Table& table) : pairs_(std::size_t{256} * 256) {
  for (int b = 0; b < 256; ++b) {
    char32_t c;
    if (b == 0x00 || b == 0x20) {
      c = ' ';
    } else if (b < 0x20) {
      c = 0x2400 + static_cast<char32_t>(b);  // the control pictures: SYMBOL FOR START OF HEADING..
    } else if (b < 0x7F) {
      c = static_cast<char32_t>(b);
    } else if (b == 0x7F) {
      c = 0x2421;  // SYMBOL FOR DELETE
    } else if (b >= 0xA1 && b <= 0xDF) {
      c = 0xFF61 + static_cast<char32_t>(b - 0xA1);  // half-width katakana
    } else {
      c = kSubstitute;
    }
    singles_[b] = Encode(c, 1, 1);
  }
  // A Glyph starts with size 1, so entries without a character must be cleared for Pair to return
  // nullptr.
  for (Glyph& g : pairs_) g.size = 0;

  WidthOracle oracle;
  // These ranges span gaps such as leads A0h to DFh, where PairToUnicode answers 0.
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      char32_t c =
          table.PairToUnicode(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      if (c == 0) continue;
      int width = oracle.Width(c);
      if (width != 1 && width != 2) continue;  // nothing a terminal can show in place
      pairs_[lead << 8 | trail] = Encode(c, 2, static_cast<std::uint8_t>(width));
    }
  }
}

const Glyph* CellGlyphs::Pair(std::uint8_t lead, std::uint8_t trail) const {
  const Glyph& g = pairs_[lead << 8 | trail];
  return g.size == 0 ? nullptr : &g;
}

const Glyph* CellGlyphs::Foreign(char32_t c, std::uint8_t cells) const {
  // Bit 31 lies above every code point, so the same character in one cell and in two gets separate
  // entries.
  const char32_t key = cells == 2 ? c | kWideKey : c;
  auto found = foreign_.find(key);
  if (found == foreign_.end()) found = foreign_.emplace(key, Encode(c, cells, cells)).first;
  return &found->second;
}

void CellGlyphs::ConvertRow(const Cell* row, const char32_t* plane, RowGlyphs& out) const {
  int c = 0;
  while (c < VideoMemory::kColumns) {
    std::uint8_t b = row[c].ch;
    // A character Shift-JIS lacks, where its substitute still stands.
    if (plane != nullptr && plane[c] != 0) {
      const char32_t f = plane[c];
      if (b == VideoMemory::kNarrowStandIn) {
        out.at[c] = Foreign(f, 1);
        ++c;
        continue;
      }
      // Both halves must still stand with the same character, otherwise the bytes are read as
      // ordinary cells.
      if (b == VideoMemory::kWideStandIn[0] && c + 1 < VideoMemory::kColumns &&
          row[c + 1].ch == VideoMemory::kWideStandIn[1] && plane[c + 1] == f) {
        out.at[c] = Foreign(f, 2);
        out.at[c + 1] = nullptr;
        c += 2;
        continue;
      }
    }
    // A lead in the last column has no partner and falls through to singles_, which holds the
    // substitute for it.
    if (Cp932Table::IsLead(b) && c + 1 < VideoMemory::kColumns &&
        Cp932Table::IsTrail(row[c + 1].ch)) {
      if (const Glyph* pair = Pair(b, row[c + 1].ch)) {
        out.at[c] = pair;
        out.at[c + 1] = nullptr;
      } else {
        out.at[c] = &singles_[0x80];  // both halves of an invalid pair as substitutes
        out.at[c + 1] = &singles_[0x80];
      }
      // Both cells are used up even when the pair is invalid, so its trail never starts another
      // pair.
      c += 2;
      continue;
    }
    out.at[c] = &singles_[b];
    ++c;
  }
}

}  // namespace kvt::host
