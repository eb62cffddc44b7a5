#include "host/dos/child_text.h"

namespace kvt::host {

void ChildText::PassHeld(std::span<std::uint8_t> out, std::size_t& used) {
  for (std::size_t i = 0; i < held_size_; ++i) out[used++] = held_[i];
  held_size_ = 0;
  needed_ = 0;
}

void ChildText::PutCharacter(char32_t c, std::span<std::uint8_t> out, std::size_t& used) {
  const ShiftJisCode code = table_.FromUnicode(c);
  if (code.size == 0) {
    PassHeld(out, used);
    return;
  }
  for (std::uint8_t i = 0; i < code.size; ++i) out[used++] = code.bytes[i];
  held_size_ = 0;
}

std::size_t ChildText::Convert(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  std::size_t used = 0;
  for (const std::uint8_t b : in) {
    if (needed_ > 0) {
      if (b >= low_ && b <= high_) {
        held_[held_size_++] = b;
        partial_ = partial_ << 6 | (b & 0x3Fu);
        low_ = 0x80;
        high_ = 0xBF;
        if (--needed_ == 0) PutCharacter(partial_, out, used);
        continue;
      }
      // Not the continuation the character needs: what came of it passes
      // as it came, and this byte starts afresh.
      PassHeld(out, used);
    }
    if (b < 0x80) {
      if (b == '\n' && !after_cr_) out[used++] = '\r';
      out[used++] = b;
      after_cr_ = b == '\r';
      continue;
    }
    after_cr_ = false;
    // The lead bytes of UTF-8, with the range of the byte after them that
    // keeps out overlong forms, surrogates and code points past 10FFFFh.
    low_ = 0x80;
    high_ = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      needed_ = 1;
      partial_ = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      needed_ = 2;
      partial_ = b & 0x0Fu;
      if (b == 0xE0) low_ = 0xA0;
      if (b == 0xED) high_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      needed_ = 3;
      partial_ = b & 0x07u;
      if (b == 0xF0) low_ = 0x90;
      if (b == 0xF4) high_ = 0x8F;
    } else {
      out[used++] = b;  // no lead byte: a byte of another encoding
      continue;
    }
    held_[0] = b;
    held_size_ = 1;
  }
  return used;
}

std::size_t ChildText::Finish(std::span<std::uint8_t> out) {
  std::size_t used = 0;
  PassHeld(out, used);
  return used;
}

}  // namespace kvt::host
