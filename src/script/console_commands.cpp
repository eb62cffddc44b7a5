/*
 * Shows texts and register values for the console commands and sounds the beep. For a register
 * command the parse step turns the operand into a ShownRegister, and the run step works from that
 * alone, so checking a program prints nothing. The register kind is a template argument, which
 * lets the WM and M commands share one parser.
 */
#include "script/console_commands.h"

#include "console/beep.h"
#include "console/terminal_output.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "script/script_messages.h"
#include "system/system.h"

namespace kvt {

namespace {

const std::uint8_t kLineEnd[] = "\r\n";

// PRINTWM and PRINTM: a register's name, and whether a ";" after it keeps
// the line end off.
struct ShownRegister {
  int reg = 0;
  bool line_end = true;
};

template <DeclarationKind Kind>
std::optional<ShownRegister> ParseShownRegister(System& sys) {
  const std::optional<int> reg = ParseRegister(sys, Kind);
  if (!reg) return std::nullopt;
  // The parse position now stands on the byte that ended the name: with ";" there line_end is
  // false, with the operand's closing zero it is true.
  return ShownRegister{*reg, CurrentByte(sys) != ';'};
}

void EndLine(System& sys, const ShownRegister& shown) {
  if (shown.line_end) PrintString(sys, kLineEnd);
}

Outcome RunPrintwm(System& sys, const ShownRegister& shown) {
  // Only the register's number was kept, so this shows its content at run time.
  PrintString(sys, WmRegister(sys, shown.reg));
  EndLine(sys, shown);
  return StepDone();
}

Outcome RunPrintm(System& sys, const ShownRegister& shown) {
  PrintString(sys, DecimalText(MRegister(sys, shown.reg)).data());
  EndLine(sys, shown);
  return StepDone();
}

// The printer is not there: the register is only checked.
Outcome RunLprnwm(System&, const ShownRegister&) {
  return StepDone();
}

Outcome RunBz(System& sys, const NoOperand&) {
  Beep(sys);
  return StepDone();
}

}  // namespace

constinit const CommandHandler kDispHandler =
    MakeHandler<TextOperand, ParseTextOperand, RunText<TerminalOutput>>();
constinit const CommandHandler kPrintwmHandler =
    MakeHandler<ShownRegister, ParseShownRegister<DeclarationKind::kWmem>, RunPrintwm>();
constinit const CommandHandler kPrintmHandler =
    MakeHandler<ShownRegister, ParseShownRegister<DeclarationKind::kMem>, RunPrintm>();
constinit const CommandHandler kLprnwmHandler =
    MakeHandler<ShownRegister, ParseShownRegister<DeclarationKind::kWmem>, RunLprnwm>();
constinit const CommandHandler kBzHandler = MakeHandler<NoOperand, ParseNoOperand, RunBz>();

}  // namespace kvt
