// Text from a line in UTF-8 or EUC-JP, turned into the Shift-JIS the
// engine draws. Fed one byte at a time; a character split across reads is
// held until its last byte comes. Each byte that cannot be part of a
// character is one substitute; a character Shift-JIS lacks goes on as its
// code point, for the screen to carry beside the cells.
#pragma once

#include <cstdint>

#include "host/video/line_charset.h"
#include "platform/line_encoding.h"

namespace kvt {

// Where decoded text goes.
class DecodedText {
 public:
  virtual ~DecodedText() = default;
  // A single-byte character or control code, as Shift-JIS has it.
  virtual void Single(std::uint8_t byte) = 0;
  // A double-byte Shift-JIS character.
  virtual void Pair(std::uint8_t lead, std::uint8_t trail) = 0;
  // A character Shift-JIS has no code for.
  virtual void Foreign(char32_t c) = 0;
  // One byte that is no character (or a byte of a character cut short).
  virtual void Invalid() = 0;
};

class LineDecoder {
 public:
  LineDecoder() = default;
  LineDecoder(LineEncoding encoding, const host::LineCharset* charset)
      : encoding_(encoding), charset_(charset) {}

  LineEncoding encoding() const { return encoding_; }
  // True when no character is held half received.
  bool Between() const { return state_ == State::kGround; }

  // One byte from the line. Bytes of a held character that the byte shows
  // to be broken are each given as Invalid before the byte itself.
  void Feed(std::uint8_t byte, DecodedText& out);

 private:
  enum class State : std::uint8_t {
    kGround,
    kUtf8Tail,     // continuation bytes of a UTF-8 character still to come
    kEucSecond,    // the second byte of a JIS X 0208 pair
    kEucKana,      // the byte after SS2: a half-width katakana
    kEuc0212Row,   // the first byte after SS3
    kEuc0212Cell,  // the second byte after SS3
  };

  void Utf8Ground(std::uint8_t byte, DecodedText& out);
  void Utf8Tail(std::uint8_t byte, DecodedText& out);
  void EucGround(std::uint8_t byte, DecodedText& out);
  void EucHeld(std::uint8_t byte, DecodedText& out);
  void Character(char32_t c, DecodedText& out) const;
  // Gives up the held bytes, a substitute each, and starts over.
  void Break(DecodedText& out);

  LineEncoding encoding_ = LineEncoding::kShiftJis;
  const host::LineCharset* charset_ = nullptr;
  State state_ = State::kGround;
  char32_t code_ = 0;
  std::uint8_t held_ = 0;    // bytes of the character so far
  std::uint8_t left_ = 0;    // UTF-8 continuation bytes still to come
  std::uint8_t low_ = 0x80;  // the range the next continuation byte must lie in
  std::uint8_t high_ = 0xBF;
  std::uint8_t first_ = 0;  // EUC-JP: the byte that opened the character
};

}  // namespace kvt
