#include "script/console_commands.h"

#include "console/beep.h"
#include "console/terminal_output.h"
#include "core/system.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "script/script_messages.h"

namespace kvt {

namespace {

const std::uint8_t kLineEnd[] = "\r\n";

// PRINTWM and PRINTM end their output with a line end unless a ";" follows
// the register's name.
void LineEndUnlessSemicolon(System& sys) {
  if (CurrentByte(sys) != ';') PrintString(sys, kLineEnd);
}

}  // namespace

void HandleDisp(System& sys) {
  TextCommand(sys, TerminalOutput);
}

void HandlePrintwm(System& sys) {
  const std::optional<int> wm = ParseRegister(sys, DeclarationKind::kWmem);
  if (!wm) {
    StepFail(sys);
    return;
  }
  if (!Checking(sys)) {
    PrintString(sys, WmRegister(sys, *wm));
    LineEndUnlessSemicolon(sys);
  }
  StepDone(sys);
}

void HandlePrintm(System& sys) {
  const std::optional<int> m = ParseRegister(sys, DeclarationKind::kMem);
  if (!m) {
    StepFail(sys);
    return;
  }
  if (!Checking(sys)) {
    PrintString(sys, DecimalText(MRegister(sys, *m)).data());
    LineEndUnlessSemicolon(sys);
  }
  StepDone(sys);
}

void HandleBz(System& sys) {
  if (!Checking(sys)) Beep(sys);
  StepDone(sys);
}

}  // namespace kvt
