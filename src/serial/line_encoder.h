// The system's Shift-JIS text turned into the line's encoding on its way
// out: what the user types and what the editors and the backlog viewer
// send. Fed one byte at a time; a lead byte is held until its trail comes.
// Transfers and a program's SEND do not come here.
#pragma once

#include <cstdint>

#include "host/video/line_charset.h"
#include "platform/line_encoding.h"

namespace kvt {

// Where encoded text goes.
class EncodedText {
 public:
  virtual ~EncodedText() = default;
  virtual void Byte(std::uint8_t byte) = 0;
  // A character the line's encoding cannot carry; nothing is sent for it.
  virtual void Unmappable() = 0;
};

// The UTF-8 bytes of a Unicode character.
void PutUtf8(char32_t c, EncodedText& out);

class LineEncoder {
 public:
  LineEncoder() = default;
  LineEncoder(LineEncoding encoding, const host::LineCharset* charset)
      : encoding_(encoding), charset_(charset) {}

  // One byte of Shift-JIS text.
  void Feed(std::uint8_t byte, EncodedText& out);

 private:
  void Single(std::uint8_t byte, EncodedText& out) const;
  void Pair(std::uint8_t lead, std::uint8_t trail, EncodedText& out) const;

  LineEncoding encoding_ = LineEncoding::kShiftJis;
  const host::LineCharset* charset_ = nullptr;
  std::uint8_t lead_ = 0;  // a lead byte waiting for its trail; 0 for none
};

}  // namespace kvt
