/*
 * Passes text to SendByte, directly for a Shift-JIS line and through the encoder for any other
 * encoding.
 */
#include "serial/line_text.h"

#include "serial/transmit.h"
#include "system/system.h"

namespace kvt {

namespace {

class LineSender final : public EncodedText {
 public:
  explicit LineSender(System& sys) : sys_(sys) {}
  void Byte(std::uint8_t byte) override { SendByte(sys_, byte); }
  void Unmappable() override {}

 private:
  System& sys_;
};

}  // namespace

void SendTextByte(System& sys, std::uint8_t b) {
  if (sys.line_coding.encoding == LineEncoding::kShiftJis) {
    SendByte(sys, b);
    return;
  }
  // One per call is enough: a lead byte waiting for its trail is kept in line_coding.sent, not
  // here.
  LineSender sender(sys);
  sys.line_coding.sent.Feed(b, sender);
}

void SendUtf8Character(System& sys, char32_t c) {
  LineSender sender(sys);
  PutUtf8(c, sender);
}

}  // namespace kvt
