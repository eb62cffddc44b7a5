/*
 * Builds up to two look-up tables in the constructor, which Width and Jis0212 then only read. A
 * table that was not asked for stays empty and answers 0 throughout. The Cp932Table is held by
 * reference and must outlive this object.
 */
#include "host/video/line_charset.h"

#include <iconv.h>

#include "host/video/width_oracle.h"

namespace kvt::host {

namespace {

constexpr int kJisCells = 94;

}  // namespace

LineCharset::LineCharset(const Cp932Table& table, bool widths, bool jis_x0212) : table_(table) {
  if (widths) {
    widths_.assign(kWidthLimit, 0);
    WidthOracle oracle;
    for (char32_t c = 0x20; c < kWidthLimit; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const int w = oracle.Width(c);
      if (w == 1 || w == 2) widths_[c] = static_cast<std::uint8_t>(w);
    }
  }
  if (!jis_x0212) return;
  jis0212_.assign(std::size_t{kJisCells} * kJisCells, 0);
  iconv_t cd = iconv_open("UTF-32LE", "EUC-JP");
  // Without a converter the table stays all zero, so Jis0212 finds nothing.
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  for (int row = 0; row < kJisCells; ++row) {
    for (int cell = 0; cell < kJisCells; ++cell) {
      const unsigned char in[3] = {0x8F, static_cast<unsigned char>(0xA1 + row),
                                   static_cast<unsigned char>(0xA1 + cell)};
      std::uint32_t out[2] = {};
      char* ip = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
      char* op = reinterpret_cast<char*>(out);
      std::size_t il = sizeof in;
      std::size_t ol = sizeof out;
      // Clears any state a refused sequence left behind, so one unassigned code cannot affect the
      // next.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) continue;
      // The buffer has room for two code points, so a code that converts to more than one is
      // noticed here and stays 0.
      if (sizeof out - ol != 4) continue;
      jis0212_[std::size_t{static_cast<unsigned>(row)} * kJisCells + static_cast<unsigned>(cell)] =
          out[0];
    }
  }
  iconv_close(cd);
}

int LineCharset::Width(char32_t c) const {
  if (c >= widths_.size()) return 0;
  return widths_[c];
}

char32_t LineCharset::Jis0212(std::uint8_t row, std::uint8_t cell) const {
  if (jis0212_.empty() || row < 0xA1 || row > 0xFE || cell < 0xA1 || cell > 0xFE) return 0;
  // Row B0h, cell A1h gives 15 * 94 + 0, entry 1410.
  return jis0212_[std::size_t{static_cast<unsigned>(row - 0xA1)} * kJisCells +
                  static_cast<unsigned>(cell - 0xA1)];
}

}  // namespace kvt::host
