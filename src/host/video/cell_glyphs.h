// What the cells of video memory look like as UTF-8 text: the converter the
// terminal renderer draws with and the headless screen dumps with. Cells
// pair up as a row is scanned from column 0: a lead byte followed by a trail
// byte is one double-byte character, drawn across its two columns. Every
// byte that is not a printable character becomes a fixed substitute glyph,
// so no control byte ever reaches a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/video/cp932_table.h"
#include "host/video/video_memory.h"

namespace kvt::host {

struct Glyph {
  std::array<char, 4> utf8{};  // not zero-terminated
  std::uint8_t size = 1;       // bytes of utf8
  std::uint8_t cells = 1;      // cells it stands for: 1, or 2 for a pair
  std::uint8_t width = 1;      // columns the terminal gives it; a pair of
                               // width 1 is followed by a blank
};

// The glyph of every cell of a row: at[c] is the glyph starting at column
// c, or nullptr for the second cell of a pair.
struct RowGlyphs {
  std::array<const Glyph*, VideoMemory::kColumns> at{};
};

class CellGlyphs {
 public:
  // Builds the tables once; the table is needed only while constructing.
  explicit CellGlyphs(const Cp932Table& table);

  // The glyph of a byte standing alone.
  const Glyph& Single(std::uint8_t byte) const { return singles_[byte]; }
  // The glyph of a pair, or nullptr when the bytes are not a character
  // (they are then drawn as two substitutes).
  const Glyph* Pair(std::uint8_t lead, std::uint8_t trail) const;

  // Pairs up one row of cells (kColumns of them) and finds each glyph.
  // plane is the row's characters that Shift-JIS lacks (VideoMemory's
  // ForeignRow), or nullptr: where one stands over its stand-in bytes, it
  // is drawn as itself.
  void ConvertRow(const Cell* row, const char32_t* plane, RowGlyphs& out) const;

  // The glyph of a character without a Shift-JIS code, one or two cells
  // wide. Kept once made, so the same character is the same glyph (the
  // renderer compares glyphs to find what changed).
  const Glyph* Foreign(char32_t c, std::uint8_t cells) const;

  // The substitute for bytes that are not printable on their own (80h, A0h,
  // FDh-FFh, a lead byte without its trail, either byte of an invalid pair).
  static constexpr char32_t kSubstitute = 0x2426;  // SYMBOL FOR SUBSTITUTE FORM TWO

 private:
  static constexpr char32_t kWideKey = 0x80000000;

  std::array<Glyph, 256> singles_{};
  // Grows only when a character is drawn for the first time.
  mutable std::unordered_map<char32_t, Glyph> foreign_;
  std::vector<Glyph> pairs_;  // 256 * 256, size 0 for no character
};

}  // namespace kvt::host
