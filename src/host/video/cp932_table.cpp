#include "host/video/cp932_table.h"

#include <iconv.h>

namespace kvt::host {

namespace {

// bmp_ entries: a code below 100h is one byte, anything else lead * 256 +
// trail; FFFFh (no lead byte FFh exists) marks a character without a code.
constexpr std::uint16_t kNoCode = 0xFFFF;

bool InPrivateUseArea(char32_t c) {
  return c >= 0xE000 && c <= 0xF8FF;
}

// One conversion of a short byte string; false when iconv refuses it.
bool Convert(iconv_t cd, const void* in, std::size_t in_size, void* out, std::size_t& out_size) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
  char* ip = static_cast<char*>(const_cast<void*>(in));
  char* op = static_cast<char*>(out);
  std::size_t il = in_size;
  std::size_t ol = out_size;
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return false;
  out_size -= ol;
  return true;
}

}  // namespace

int Cp932Table::PairIndex(std::uint8_t lead, std::uint8_t trail) {
  int l = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
  int t = trail <= 0x7E ? trail - 0x40 : trail - 0x80 + 63;
  return l * kTrails + t;
}

Cp932Table::Cp932Table(Unconverted)
    : pairs_(std::size_t{kLeads} * kTrails, 0), bmp_(0x10000, kNoCode) {
  for (char32_t c = 0; c < 0x80; ++c) bmp_[c] = static_cast<std::uint16_t>(c);
  for (char32_t c = 0xFF61; c <= 0xFF9F; ++c)
    bmp_[c] = static_cast<std::uint16_t>(c - 0xFF61 + 0xA1);
}

Cp932Table::Cp932Table() : Cp932Table(Unconverted{}) {
  iconv_t to_unicode = iconv_open("UTF-32LE", "CP932");
  iconv_t from_unicode = iconv_open("CP932", "UTF-32LE");
  ok_ =
      to_unicode != reinterpret_cast<iconv_t>(-1) && from_unicode != reinterpret_cast<iconv_t>(-1);
  if (ok_) {
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLead(static_cast<std::uint8_t>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!IsTrail(static_cast<std::uint8_t>(trail))) continue;
        const std::uint8_t in[2] = {static_cast<std::uint8_t>(lead),
                                    static_cast<std::uint8_t>(trail)};
        std::uint32_t out[2] = {};
        std::size_t out_size = sizeof out;
        if (!Convert(to_unicode, in, 2, out, out_size) || out_size != 4) continue;
        char32_t c = out[0];
        if (c == 0 || c > 0xFFFF || InPrivateUseArea(c)) continue;
        pairs_[PairIndex(in[0], in[1])] = static_cast<char16_t>(c);
      }
    }
    // Several codes can stand for one character (the NEC and IBM
    // extensions overlap); the code iconv picks for the character is the
    // one typed characters get.
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
      if ((c >= 0xD800 && c <= 0xDFFF) || InPrivateUseArea(c) || bmp_[c] != kNoCode) continue;
      const std::uint32_t in = c;
      std::uint8_t out[4] = {};
      std::size_t out_size = sizeof out;
      if (!Convert(from_unicode, &in, 4, out, out_size)) continue;
      if (out_size == 1 && out[0] >= 0x20 && out[0] < 0x7F) {
        bmp_[c] = out[0];  // a best fit such as the yen sign for 5Ch
      } else if (out_size == 2 && IsLead(out[0]) && IsTrail(out[1]) &&
                 pairs_[PairIndex(out[0], out[1])] != 0) {
        bmp_[c] = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
      }
    }
  }
  if (to_unicode != reinterpret_cast<iconv_t>(-1)) iconv_close(to_unicode);
  if (from_unicode != reinterpret_cast<iconv_t>(-1)) iconv_close(from_unicode);
}

char32_t Cp932Table::PairToUnicode(std::uint8_t lead, std::uint8_t trail) const {
  if (!IsLead(lead) || !IsTrail(trail)) return 0;
  return pairs_[PairIndex(lead, trail)];
}

ShiftJisCode Cp932Table::FromUnicode(char32_t c) const {
  if (c > 0xFFFF || bmp_[c] == kNoCode) return {};
  std::uint16_t code = bmp_[c];
  if (code < 0x100) return ShiftJisCode{{static_cast<std::uint8_t>(code), 0}, 1};
  return ShiftJisCode{{static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)}, 2};
}

}  // namespace kvt::host
