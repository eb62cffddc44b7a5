// The line's encoding and the state of its conversions: text received for
// the screen and the backlog is decoded, typed text encoded. Shift-JIS, the
// system's own, converts nothing.
#pragma once

#include "platform/line_encoding.h"
#include "serial/line_decoder.h"
#include "serial/line_encoder.h"

namespace kvt {

struct LineCodingState {
  // Set once, as the run starts; charset outlives the system.
  void Choose(LineEncoding chosen, const host::LineCharset* charset) {
    encoding = chosen;
    received = LineDecoder(chosen, charset);
    sent = LineEncoder(chosen, charset);
  }

  LineEncoding encoding = LineEncoding::kShiftJis;
  LineDecoder received;
  LineEncoder sent;
};

}  // namespace kvt
