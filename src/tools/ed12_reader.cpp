/*
 * Sorts a byte stream into the send lines one call at a time, keeping its place in sys.editors, so
 * a second pass needs a reset first.
 */
#include "tools/ed12_reader.h"

#include "platform/control_codes.h"
#include "system/system.h"

namespace kvt {

void ResetEd12Reader(System& sys) {
  sys.editors.ed12 = Ed12Reader{};
}

bool ReadEd12(System& sys, std::uint8_t byte) {
  Ed12Reader& r = sys.editors.ed12;
  if (r.line >= kSendLineCount) return true;
  std::array<std::uint8_t, kSendLineSize>& line = sys.editors.send_lines[r.line];
  if (byte == kCr) {
    // A cut line already got its zero at index 58.
    if (!r.overflowed) line[r.column] = 0;
    ++r.line;
    r.column = 0;
    r.overflowed = false;
    return r.line >= kSendLineCount;
  }
  // This also swallows the LF of a CR LF pair, which would otherwise begin the next line.
  if (byte < 0x20 || r.overflowed) return false;
  if (r.column < kSendLineText) {
    line[r.column++] = byte;
    return false;
  }
  // The 59th byte: the line is terminated at 58 and the rest is dropped.
  line[kSendLineText] = 0;
  r.overflowed = true;
  return false;
}

}  // namespace kvt
