// Shift-JIS (code page 932) to Unicode and back, for the screen and the
// keyboard. Built once at start-up through iconv, so that drawing a cell or
// decoding a typed character is a table look-up and never a conversion call.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kvt::host {

// A character as Shift-JIS: one byte, two bytes (lead, trail), or none.
struct ShiftJisCode {
  std::array<std::uint8_t, 2> bytes{};
  std::uint8_t size = 0;  // 0: the character has no Shift-JIS code
  bool operator==(const ShiftJisCode&) const = default;
};

class Cp932Table {
 public:
  // Lead bytes 81h-9Fh and E0h-FCh; trail bytes 40h-7Eh and 80h-FCh.
  static constexpr bool IsLead(std::uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  }
  static constexpr bool IsTrail(std::uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
  }

  // Fills both directions; ok() is false when the C library cannot convert
  // CP932, and then every look-up finds nothing beyond ASCII and half-width
  // katakana.
  Cp932Table();
  // The table of a line that converts nothing: ASCII and half-width
  // katakana only, as when the C library cannot convert, without asking it.
  struct Unconverted {};
  explicit Cp932Table(Unconverted);

  bool ok() const { return ok_; }
  // The character a lead and trail stand for, or 0 when the pair is not a
  // character (unassigned, or the user-defined area).
  char32_t PairToUnicode(std::uint8_t lead, std::uint8_t trail) const;
  // The code of a character; size 0 when Shift-JIS cannot hold it.
  ShiftJisCode FromUnicode(char32_t c) const;

 private:
  static constexpr int kLeads = 31 + 29;
  static constexpr int kTrails = 63 + 125;
  static int PairIndex(std::uint8_t lead, std::uint8_t trail);

  bool ok_ = false;
  std::vector<char16_t> pairs_;     // kLeads * kTrails, 0 for none
  std::vector<std::uint16_t> bmp_;  // code point -> code; see kNoCode
};

}  // namespace kvt::host
