// What decoding the line's text needs from the host: the Shift-JIS code of
// a character, the columns a terminal gives one that Shift-JIS lacks, and
// the characters of JIS X 0212 that EUC-JP carries after SS3. All tables,
// built once at start-up, so decoding a byte never calls a conversion.
#pragma once

#include <cstdint>
#include <vector>

#include "host/video/cp932_table.h"

namespace kvt::host {

class LineCharset {
 public:
  // The width table is built when wide is set, the JIS X 0212 table when
  // jis_x0212 is: only a line in UTF-8 or EUC-JP needs them.
  LineCharset(const Cp932Table& table, bool widths, bool jis_x0212);

  ShiftJisCode FromUnicode(char32_t c) const { return table_.FromUnicode(c); }
  // The character of a Shift-JIS pair, or 0.
  char32_t PairToUnicode(std::uint8_t lead, std::uint8_t trail) const {
    return table_.PairToUnicode(lead, trail);
  }
  // 1 or 2 columns; 0 for a character a terminal cannot show in a place of
  // its own (a combining mark, a control, an unassigned code point).
  int Width(char32_t c) const;
  // The character of row and cell (each A1h-FEh) of JIS X 0212, or 0.
  char32_t Jis0212(std::uint8_t row, std::uint8_t cell) const;

 private:
  static constexpr char32_t kWidthLimit = 0x40000;  // planes 0 to 3

  const Cp932Table& table_;
  std::vector<std::uint8_t> widths_;  // kWidthLimit entries when built
  std::vector<char32_t> jis0212_;     // 94 * 94 when built
};

}  // namespace kvt::host
