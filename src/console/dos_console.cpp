/*
 * Takes DOS key input from the keyboard BIOS and passes DOS text and child output byte by byte to
 * TerminalOutput, so escape sequences in them take effect. The second half of an extended key
 * waits in the console state.
 */
#include "console/dos_console.h"

#include "console/beep.h"
#include "console/terminal_output.h"
#include "system/system.h"

namespace kvt {

std::uint8_t DosReadKeyNoEcho(System& sys) {
  ConsoleState& con = sys.console;
  if (con.dos_pending_scan != 0) {
    const std::uint8_t scan = con.dos_pending_scan;
    con.dos_pending_scan = 0;
    return scan;
  }
  std::uint16_t key = sys.host.keyboard.ReadKey();
  // A character without a Shift-JIS code is no key a DOS program knows.
  while (key == host::KeyboardBios::kForeignKey) {
    Beep(sys);
    key = sys.host.keyboard.ReadKey();
  }
  const std::uint8_t scan = static_cast<std::uint8_t>(key >> 8);
  const std::uint8_t ch = static_cast<std::uint8_t>(key & 0xFF);
  // A key word of 0 returns 0 and leaves nothing pending.
  if (ch == 0 && scan != 0) {
    con.dos_pending_scan = scan;
    return 0;
  }
  return ch;
}

void DosPrintDollarText(System& sys, std::span<const std::uint8_t> text) {
  for (const std::uint8_t c : text) {
    // The "$" is not shown; without one the whole span is.
    if (c == '$') break;
    TerminalOutput(sys, c);
  }
}

void TerminalChildOutput::Write(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t c : bytes) TerminalOutput(sys_, c);
}

}  // namespace kvt
