#include "tools/send_backlog.h"

#include "platform/control_codes.h"
#include "serial/line_text.h"
#include "system/system.h"
#include "tools/backlog.h"

namespace kvt {

void SendBacklog(System& sys) {
  // Nothing is stored while this runs: received bytes wait in the ring
  // until the terminal loop turns again.
  const BacklogState& b = sys.backlog;
  for (std::uint16_t line = b.oldest_line;; line = NextBacklogLine(line)) {
    const int length = BacklogLineLength(b, line);
    for (int i = 0; i < length; ++i) SendTextByte(sys, b.store[line + i]);
    SendTextByte(sys, kCr);
    SendTextByte(sys, kLf);
    if (line == b.current_line) return;
  }
}

}  // namespace kvt
