#include "serial/line_decoder.h"

#include <array>

#include "console/jis.h"

namespace kvt {

namespace {

// What a byte opens in UTF-8: the number of continuation bytes after it,
// and the range the first of them must lie in (which rules out overlong
// forms, surrogates and code points past 10FFFFh). Not valid: no
// character's first byte.
struct Utf8Start {
  std::uint8_t tail = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  bool valid = false;
};

constexpr std::array<Utf8Start, 256> MakeUtf8Starts() {
  std::array<Utf8Start, 256> table{};
  for (int b = 0; b < 0x80; ++b) table[b] = Utf8Start{.tail = 0, .valid = true};
  for (int b = 0xC2; b <= 0xDF; ++b) table[b] = Utf8Start{.tail = 1, .valid = true};
  for (int b = 0xE0; b <= 0xEF; ++b) table[b] = Utf8Start{.tail = 2, .valid = true};
  table[0xE0].low = 0xA0;
  table[0xED].high = 0x9F;
  for (int b = 0xF0; b <= 0xF4; ++b) table[b] = Utf8Start{.tail = 3, .valid = true};
  table[0xF0].low = 0x90;
  table[0xF4].high = 0x8F;
  return table;
}

constexpr std::array<Utf8Start, 256> kUtf8Starts = MakeUtf8Starts();

constexpr std::uint8_t kSs2 = 0x8E;  // EUC-JP: a half-width katakana follows
constexpr std::uint8_t kSs3 = 0x8F;  // EUC-JP: a JIS X 0212 pair follows

constexpr bool IsEucByte(std::uint8_t b) {
  return b >= 0xA1 && b <= 0xFE;
}

constexpr bool IsHalfWidthKana(std::uint8_t b) {
  return b >= 0xA1 && b <= 0xDF;
}

}  // namespace

void LineDecoder::Feed(std::uint8_t byte, DecodedText& out) {
  switch (state_) {
    case State::kGround:
      if (encoding_ == LineEncoding::kUtf8) {
        Utf8Ground(byte, out);
      } else if (encoding_ == LineEncoding::kEucJp) {
        EucGround(byte, out);
      } else {
        out.Single(byte);
      }
      return;
    case State::kUtf8Tail:
      Utf8Tail(byte, out);
      return;
    case State::kEucSecond:
    case State::kEucKana:
    case State::kEuc0212Row:
    case State::kEuc0212Cell:
      EucHeld(byte, out);
      return;
  }
}

void LineDecoder::Break(DecodedText& out) {
  for (int i = 0; i < held_; ++i) out.Invalid();
  held_ = 0;
  state_ = State::kGround;
}

void LineDecoder::Character(char32_t c, DecodedText& out) const {
  const host::ShiftJisCode code = charset_->FromUnicode(c);
  // A one-byte code for a character above ASCII other than the half-width
  // katakana is a best fit (the yen sign as 5Ch): the character is shown
  // as itself instead.
  if (code.size == 1 && (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F))) {
    out.Single(code.bytes[0]);
  } else if (code.size == 2) {
    out.Pair(code.bytes[0], code.bytes[1]);
  } else {
    out.Foreign(c);
  }
}

void LineDecoder::Utf8Ground(std::uint8_t byte, DecodedText& out) {
  const Utf8Start start = kUtf8Starts[byte];
  if (!start.valid) {
    out.Invalid();
    return;
  }
  if (start.tail == 0) {
    out.Single(byte);
    return;
  }
  static constexpr std::uint8_t kLeadBits[4] = {0x7F, 0x1F, 0x0F, 0x07};
  code_ = byte & kLeadBits[start.tail];
  left_ = start.tail;
  low_ = start.low;
  high_ = start.high;
  held_ = 1;
  state_ = State::kUtf8Tail;
}

void LineDecoder::Utf8Tail(std::uint8_t byte, DecodedText& out) {
  if (byte < low_ || byte > high_) {
    Break(out);
    Utf8Ground(byte, out);
    return;
  }
  code_ = code_ << 6 | (byte & 0x3F);
  low_ = 0x80;
  high_ = 0xBF;
  ++held_;
  if (--left_ != 0) return;
  held_ = 0;
  state_ = State::kGround;
  Character(code_, out);
}

void LineDecoder::EucGround(std::uint8_t byte, DecodedText& out) {
  if (byte < 0x80) {
    out.Single(byte);
    return;
  }
  first_ = byte;
  held_ = 1;
  if (byte == kSs2) {
    state_ = State::kEucKana;
  } else if (byte == kSs3) {
    state_ = State::kEuc0212Row;
  } else if (IsEucByte(byte)) {
    state_ = State::kEucSecond;
  } else {
    held_ = 0;
    out.Invalid();
  }
}

void LineDecoder::EucHeld(std::uint8_t byte, DecodedText& out) {
  const State state = state_;
  const bool fits = state == State::kEucKana ? IsHalfWidthKana(byte) : IsEucByte(byte);
  if (!fits) {
    Break(out);
    EucGround(byte, out);
    return;
  }
  switch (state) {
    case State::kEucKana:
      out.Single(byte);
      break;
    case State::kEucSecond: {
      const BytePair pair = JisToShiftJis(static_cast<std::uint8_t>(first_ & 0x7F),
                                          static_cast<std::uint8_t>(byte & 0x7F));
      out.Pair(pair.first, pair.second);
      break;
    }
    case State::kEuc0212Row:
      first_ = byte;
      ++held_;
      state_ = State::kEuc0212Cell;
      return;
    case State::kEuc0212Cell: {
      const char32_t c = charset_->Jis0212(first_, byte);
      held_ = 0;
      state_ = State::kGround;
      if (c == 0) {
        // Three bytes of a character nobody assigned: one substitute each.
        for (int i = 0; i < 3; ++i) out.Invalid();
      } else {
        Character(c, out);
      }
      return;
    }
    case State::kGround:
    case State::kUtf8Tail:
      break;
  }
  held_ = 0;
  state_ = State::kGround;
}

}  // namespace kvt
