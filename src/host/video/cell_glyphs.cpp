/*
 * Turns rows of CP932 character cells into ready-made UTF-8 glyphs. The constructor encodes the
 * single bytes and the displayable double-byte pairs once, taking each pair's column width from
 * the width oracle, so converting a row is only table lookups. A converted row holds pointers into
 * those tables and must not outlive the CellGlyphs object.
 */
#include "host/video/cell_glyphs.h"

#include <locale.h>

#include <cwchar>

namespace kvt::host {

namespace {

// Handles code points up to U+FFFF, as there is no four-byte form. U+3042 becomes E3 81 82.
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
  } else {
    g.utf8[0] = static_cast<char>(0xE0 | (c >> 12));
    g.utf8[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    g.utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
    g.size = 3;
  }
  return g;
}

// Columns a terminal gives the character, as the C library's UTF-8 locale
// says (terminals and tmux go by the same table). Without that locale, the
// wide blocks of CP932 by their ranges.
class WidthOracle {
 public:
  WidthOracle() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
    // Switches the calling thread only, so wcwidth sees UTF-8 while other threads keep their
    // locale.
    if (locale_ != nullptr) previous_ = uselocale(locale_);
  }
  ~WidthOracle() {
    if (locale_ == nullptr) return;
    // The thread must leave the locale before it is freed.
    uselocale(previous_);
    freelocale(locale_);
  }
  WidthOracle(const WidthOracle&) = delete;
  WidthOracle& operator=(const WidthOracle&) = delete;

  int Width(char32_t c) const {
    // Gives -1 for an unprintable character, which the constructor skips.
    if (locale_ != nullptr) return wcwidth(static_cast<wchar_t>(c));
    bool wide = (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
    return wide ? 2 : 1;
  }

 private:
  locale_t locale_;
  locale_t previous_ = nullptr;
};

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
  // Size 0 marks a pair without a glyph, which Pair reports as null.
  for (Glyph& g : pairs_) g.size = 0;

  WidthOracle oracle;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      char32_t c =
          table.PairToUnicode(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      if (c == 0) continue;
      int width = oracle.Width(c);
      if (width != 1 && width != 2) continue;  // nothing a terminal can show in place
      // A pair fills two cells even when the terminal gives it one column, so both numbers are
      // kept. Lead 82h and trail A0h land at index 82A0h.
      pairs_[lead << 8 | trail] = Encode(c, 2, static_cast<std::uint8_t>(width));
    }
  }
}

const Glyph* CellGlyphs::Pair(std::uint8_t lead, std::uint8_t trail) const {
  const Glyph& g = pairs_[lead << 8 | trail];
  return g.size == 0 ? nullptr : &g;
}

void CellGlyphs::ConvertRow(const Cell* row, RowGlyphs& out) const {
  int c = 0;
  while (c < VideoMemory::kColumns) {
    std::uint8_t b = row[c].ch;
    if (Cp932Table::IsLead(b) && c + 1 < VideoMemory::kColumns &&
        Cp932Table::IsTrail(row[c + 1].ch)) {
      if (const Glyph* pair = Pair(b, row[c + 1].ch)) {
        out.at[c] = pair;
        // Null marks a cell already covered by the glyph to its left.
        out.at[c + 1] = nullptr;
      } else {
        out.at[c] = &singles_[0x80];  // both halves of an invalid pair as substitutes
        out.at[c + 1] = &singles_[0x80];
      }
      c += 2;
      continue;
    }
    // A lead byte in the last column or without a valid trail also ends here, using one cell, so
    // the next byte is judged afresh.
    out.at[c] = &singles_[b];
    ++c;
  }
}

}  // namespace kvt::host
