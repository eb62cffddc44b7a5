/*
 * Serves a DOS program's key reads and character writes, splitting an extended key over two reads
 * with its scan code held in pending_scan_ between them.
 */
#include "console/console_dos_console.h"

#include "console/beep.h"
#include "console/terminal_output.h"
#include "core/system.h"

namespace kvt {

std::uint8_t ConsoleDosConsole::ReadKeyNoEcho() {
  if (pending_scan_ != 0) {
    const std::uint8_t scan = pending_scan_;
    pending_scan_ = 0;
    return scan;
  }
  std::uint16_t key = sys_.host.keyboard->ReadKey();
  // A character without a Shift-JIS code is no key a DOS program knows.
  while (key == host::KeyboardBios::kForeignKey) {
    Beep(sys_);
    key = sys_.host.keyboard->ReadKey();
  }
  const std::uint8_t scan = static_cast<std::uint8_t>(key >> 8);
  const std::uint8_t ch = static_cast<std::uint8_t>(key & 0xFF);
  // Cursor up arrives as 4800h: this call returns 0 and the next one 48h.
  if (ch == 0 && scan != 0) {
    pending_scan_ = scan;
    return 0;
  }
  return ch;
}

void ConsoleDosConsole::WriteChar(std::uint8_t c) {
  TerminalOutput(sys_, c);
}

}  // namespace kvt
