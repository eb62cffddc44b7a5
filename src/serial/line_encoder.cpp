/*
 * Turns Shift-JIS bytes, fed one at a time, into EUC-JP or UTF-8. Feed holds a lead byte in lead_
 * until the next call completes the pair, so a character may be split between calls. EUC-JP pairs
 * are worked out by arithmetic, while UTF-8 goes through the charset's table.
 */
#include "serial/line_encoder.h"

#include "host/video/cp932_table.h"

namespace kvt {

namespace {

constexpr std::uint8_t kSs2 = 0x8E;              // EUC-JP: a half-width katakana follows
constexpr char32_t kHalfWidthKatakana = 0xFF61;  // HALFWIDTH IDEOGRAPHIC FULL STOP, for A1h

// The JIS X 0208 row and cell (21h-7Eh each) of a Shift-JIS pair, as
// EUC-JP bytes; false for a pair outside JIS X 0208 (the vendors' rows
// from F0h on).
bool ShiftJisToEuc(std::uint8_t lead, std::uint8_t trail, std::uint8_t (&euc)[2]) {
  if (lead > 0xEF) return false;
  // Each lead byte covers two rows, and this is the even one: 82h A0h gives row 24h and cell 22h,
  // so A4h A2h.
  int row = (lead - (lead <= 0x9F ? 0x70 : 0xB0)) * 2;
  int cell;
  if (trail < 0x9F) {
    --row;
    // Trail bytes skip 7Fh, so from 80h on one more is taken off: 7Eh gives cell 5Fh and 80h gives
    // 60h.
    cell = trail - (trail >= 0x80 ? 0x20 : 0x1F);
  } else {
    cell = trail - 0x7E;
  }
  if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return false;
  euc[0] = static_cast<std::uint8_t>(row | 0x80);
  euc[1] = static_cast<std::uint8_t>(cell | 0x80);
  return true;
}

}  // namespace

void PutUtf8(char32_t c, EncodedText& out) {
  if (c < 0x80) {
    out.Byte(static_cast<std::uint8_t>(c));
  } else if (c < 0x800) {
    out.Byte(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
    out.Byte(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // For example, 3042h goes out as E3h 81h 82h.
    out.Byte(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
    out.Byte(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    out.Byte(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  } else {
    out.Byte(static_cast<std::uint8_t>(0xF0 | (c >> 18)));
    out.Byte(static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F)));
    out.Byte(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    out.Byte(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  }
}

void LineEncoder::Feed(std::uint8_t byte, EncodedText& out) {
  if (lead_ != 0) {
    // Whatever follows a lead byte is taken as its trail, even a control code; the pair then
    // converts or counts as one unmappable character.
    const std::uint8_t lead = lead_;
    lead_ = 0;
    Pair(lead, byte, out);
    return;
  }
  if (host::Cp932Table::IsLead(byte)) {
    lead_ = byte;
    return;
  }
  Single(byte, out);
}

void LineEncoder::Single(std::uint8_t byte, EncodedText& out) const {
  if (byte < 0x80) {
    out.Byte(byte);
  } else if (byte >= 0xA1 && byte <= 0xDF) {
    if (encoding_ == LineEncoding::kEucJp) {
      out.Byte(kSs2);
      out.Byte(byte);
    } else {
      // The katakana run in the same order in both codes: B1h becomes FF71h.
      PutUtf8(kHalfWidthKatakana + (byte - 0xA1), out);
    }
  } else {
    out.Unmappable();
  }
}

void LineEncoder::Pair(std::uint8_t lead, std::uint8_t trail, EncodedText& out) const {
  if (encoding_ == LineEncoding::kEucJp) {
    std::uint8_t euc[2];
    if (!ShiftJisToEuc(lead, trail, euc)) {
      out.Unmappable();
      return;
    }
    out.Byte(euc[0]);
    out.Byte(euc[1]);
    return;
  }
  const char32_t c = charset_->PairToUnicode(lead, trail);
  if (c == 0) {
    out.Unmappable();
    return;
  }
  PutUtf8(c, out);
}

}  // namespace kvt
