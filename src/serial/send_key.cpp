#include "serial/send_key.h"

#include "console/screen.h"
#include "console/terminal_output.h"
#include "platform/control_codes.h"
#include "serial/line_text.h"
#include "serial/transmit.h"
#include "system/system.h"

namespace kvt {

namespace {

// BS over a double-byte character: the remote side deletes a character by
// the cells it takes, so one more BS goes out when the cell left of the
// cursor is the second half of a pair.
void ExtraBackspace(System& sys) {
  const ScreenCursor before = sys.console.cursor;
  TerminalOutput(sys, kBs);
  const ScreenCursor after = sys.console.cursor;
  // At the left margin the BS did not move; there is no character to the
  // left to look at, and moving right again would shift the cursor.
  if (after.row == before.row && after.column == before.column) return;
  const CellKind kind = CellClass(sys, after.row, after.column);
  TerminalOutput(sys, kCursorRight);
  if (kind != CellKind::kSecondHalf) return;
  SendByte(sys, kBs);
  if (sys.terminal.local_echo == 1) TerminalOutput(sys, kBs);
}

}  // namespace

void SendKey(System& sys, std::uint8_t k) {
  const TerminalOptions& t = sys.terminal;
  if (t.key_send_off == 0) {
    if (t.kanji_bs_double == 1 && k == kBs) ExtraBackspace(sys);
    SendTextByte(sys, k);
  }
  if (t.local_echo == 1) {
    TerminalOutput(sys, k);
    if (k == kCr) TerminalOutput(sys, kLf);
  }
}

}  // namespace kvt
