#include "core/terminal_loop.h"

#include "console/beep.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/terminal_output.h"
#include "core/hot_key.h"
#include "core/received_data.h"
#include "platform/control_codes.h"
#include "script/interpreter.h"
#include "script/program_loader.h"
#include "script/wait_turn.h"
#include "serial/line_text.h"
#include "serial/send_key.h"
#include "serial/transmit.h"
#include "serial/uart_driver.h"
#include "system/system.h"
#include "tools/line_editor.h"
#include "widgets/status_line.h"

namespace kvt {

namespace {

const std::uint8_t kProgramEnd[] = "\x1b[43m Program operation end \r\n";

// The program's step and, when it asked for one, the load of the next
// program. Returns true when a command ran.
bool ProgramStep(System& sys) {
  TerminalOptions& t = sys.terminal;
  if (t.program_running != 1) return false;
  // Most turns of a wait through a flood need no step (see QuickWaitTurn).
  const bool ran = !QuickWaitTurn(sys.script) && RunStep(sys);
  if (t.chain_requested == 1) {
    t.chain_requested = 0;
    if (LoadChainedProgram(sys) != 0) PrintString(sys, kProgramEnd);
    return true;
  }
  return ran;
}

// Whether a key waits for the turn: most turns find none, and say so here
// as ReadKey would, without the call.
bool KeyWaits(System& sys) {
  ConsoleState& con = sys.console;
  if (con.pending_key_byte != 0 || sys.host.keyboard.KeyWaiting()) return true;
  con.hot_key_alone = false;
  return false;
}

// A key whose codes give it bytes of its own: those go on the line, and the
// local echo shows the system's bytes, as it would without the codes.
void SendLineKey(System& sys, const TerminalKey& key) {
  const TerminalOptions& t = sys.terminal;
  if (t.key_send_off == 0) {
    for (std::uint8_t i = 0; i < key.line.count; ++i) SendByte(sys, key.line.bytes[i]);
  }
  if (t.local_echo == 1) {
    TerminalOutput(sys, key.key);
    if (key.second != 0) TerminalOutput(sys, key.second);
  }
}

// A typed character that Shift-JIS lacks: a UTF-8 line takes it as its
// bytes; the system's own text, and so the local echo, has no code for it.
// Anywhere else it beeps as a character the keyboard cannot type.
void SendForeignKey(System& sys, char32_t c) {
  if (LineEditorOpen(sys) || LineRefusesKey(sys) ||
      sys.line_coding.encoding != LineEncoding::kUtf8) {
    Beep(sys);
  } else if (sys.terminal.key_send_off == 0) {
    SendUtf8Character(sys, c);
  }
}

// The turn of a waiting key, kept out of the turn itself so that a turn
// without a key costs no more than the question. The open line editor
// edits with the system's codes; only a key for the line takes the key
// codes. Returns false when the key read as none.
[[gnu::noinline]] bool KeyTurn(System& sys) {
  const TerminalKey typed =
      ReadTerminalKey(sys, LineEditorOpen(sys) ? KeyCodes::kDos : sys.terminal.key_codes);
  const std::uint8_t key = typed.key;
  if (key == 0) {
    if (typed.foreign == 0) return false;
    SendForeignKey(sys, typed.foreign);
    return true;
  }
  const bool refused = LineRefusesKey(sys);
  if (key == kHotKeyPrefix) {
    HotKey(sys);
  } else if (LineEditorOpen(sys)) {
    LineEditorKey(sys, key);
  } else if (typed.line.count != 0) {
    // The script sees the key as the system's bytes left it.
    sys.terminal.last_key = typed.second != 0 ? typed.second : key;
    sys.terminal.last_key_new = 1;
    if (!refused) {
      SendLineKey(sys, typed);
    } else {
      Beep(sys);
    }
  } else {
    sys.terminal.last_key = key;
    sys.terminal.last_key_new = 1;
    // A key for a line whose far side has ended beeps instead of vanishing
    // unheard: once, at the last byte of the key.
    if (!refused) {
      SendKey(sys, key);
    } else if (sys.console.pending_key_byte == 0) {
      Beep(sys);
    }
  }
  return true;
}

}  // namespace

bool TerminalTurn(System& sys) {
  const bool stepped = ProgramStep(sys);
  // The program ended the session: the port is given back, nothing more
  // is sent or shown.
  if (sys.core.shutdown_done) return true;
  if (LineEditorSending(sys)) {
    LineEditorSendStep(sys);
    return true;
  }
  if (KeyWaits(sys) && KeyTurn(sys)) return true;
  const bool received = DrainReceived(sys);
  KickTransmitter(sys);
  return stepped || received;
}

void TerminalLoop(System& sys) {
  host::Machine& machine = sys.host.machine;
  while (!sys.core.shutdown_done) {
    if (TerminalTurn(sys)) {
      machine.MarkProgress();
    } else {
      RefreshStatus(sys);
      machine.Idle();
    }
  }
}

}  // namespace kvt
