#include "script/interpreter.h"

#include "console/terminal_output.h"
#include "platform/file_slots.h"
#include "script/command_dispatch.h"
#include "script/handler_contract.h"
#include "script/program_loader.h"
#include "script/received_text.h"
#include "system/system.h"
#include "transfer/log_capture.h"
#include "widgets/saved_colour.h"

namespace kvt {

namespace {

const std::uint8_t kErrorEnd[] = "\x1b[41m error!! \r\n";
const std::uint8_t kNormalEnd[] = "\x1b[46mProgram operation end \r\n";

// The end reports print in their own colour; the colour in force before
// comes back after them.
void PrintEndReport(System& sys, const std::uint8_t* text) {
  const SavedColour saved = SaveColour(sys);
  PrintString(sys, text);
  RestoreColour(sys, saved);
}

void ErrorEnd(System& sys) {
  PrintEndReport(sys, kErrorEnd);
  ResetInterpreter(sys);
}

// The registers and the files a program may leave open for the next one.
void ClearRegisters(System& sys) {
  sys.script.registers = ScriptRegisters{};
  if ((sys.terminal.log_open & kDownloadFileOpen) != 0) CloseCapture(sys, CaptureFile::kDownload);
  if (SlotHandle(sys, kSlotUploadA) != 0) FileClose(sys, kSlotUploadA);
}

}  // namespace

void ReceivedIdle(System& sys) {
  IdleTickReceived(sys);
}

bool RunStep(System& sys) {
  ScriptState& s = sys.script;
  if (s.current_command == 0) {
    // A program counter outside the program (nothing stored) is as an
    // unknown command.
    if (s.program_counter >= s.image.count) {
      ErrorEnd(sys);
      return true;
    }
    s.parse_position = s.image.line_table[s.program_counter];
    s.current_command = s.image.buffer[s.parse_position];
    DispatchCommand(sys, s.current_command);
  } else {
    ResumeCommand(sys);
  }
  if (s.error != 0 || s.end != 0) {
    // An unknown command number is an error end; otherwise an end that was
    // asked for is a normal end.
    if (s.end != 0 && s.error != 2) {
      if (s.end_message == 1) PrintEndReport(sys, kNormalEnd);
      ResetInterpreter(sys);
    } else {
      ErrorEnd(sys);
    }
    return true;
  }
  if (s.current_command != 0) return false;
  const int next = s.direction == 0 ? s.program_counter + s.step : s.program_counter - s.step;
  // A program whose flow runs past its last command ends as after an error.
  if (next < 0 || next >= s.image.count) {
    ErrorEnd(sys);
    return true;
  }
  s.program_counter = static_cast<std::uint16_t>(next);
  return true;
}

void EndProgramNow(System& sys) {
  sys.script.loader.keep_registers = 0;
  ResetInterpreter(sys);
}

void ResetInterpreter(System& sys) {
  ScriptState& s = sys.script;
  TerminalOptions& t = sys.terminal;
  t.program_running = 0;
  t.received_display_off = 0;
  t.last_key_new = 0;
  t.download_paused = 0;
  s.current_command = 0;
  s.sub_state = 0;
  s.received.watch_char = -1;
  s.end = 0;
  s.received.new_data = 0;
  s.received.settled = 0;
  // The options of the load in progress stay; the counts of what it
  // stored start again.
  LoaderFlags& l = s.loader;
  l.effective_stored = 0;
  l.end_seen = 0;
  l.mem_count = 0;
  l.wmem_count = 0;
  l.timem_count = 0;
  s.program_counter = 0;
  s.step = 1;
  s.direction = 0;
  s.parse_position = 0;
  if (l.keep_registers == 0) ClearRegisters(sys);
}

}  // namespace kvt
