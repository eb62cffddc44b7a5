/*
 * Carries out the outcomes that take more than a program counter step: a failure is reported on
 * the screen, while an end or chain is only recorded in flags.
 */
#include "script/command_dispatch.h"

#include "console/screen.h"
#include "console/terminal_output.h"
#include "script/program_options.h"
#include "system/system.h"
#include "widgets/saved_colour.h"

namespace kvt {

namespace {

constexpr std::uint8_t kReportColour = 22;  // black on red
constexpr int kReportColumn = 5;
const std::uint8_t kMistake[] = "mistake is found in the command\r\n";

}  // namespace

void ReportFailure(System& sys) {
  const SavedColour saved = SaveColour(sys);
  SetCursor(sys, sys.console.cursor.row, kReportColumn);
  SetColourNumber(sys, kReportColour, 1);
  // ApplyOutcome leaves current_command set on a failure, so the keyword can still be found here;
  // without a row only the message is printed.
  const CommandRow* row = FindCommand(sys.script.current_command);
  if (row != nullptr) PrintString(sys, reinterpret_cast<const std::uint8_t*>(row->keyword));
  PrintString(sys, kMistake);
  RestoreColour(sys, saved);
  sys.script.error = 1;
}

void EndAsAsked(System& sys, Outcome outcome) {
  ScriptState& s = sys.script;
  if (outcome.kind == OutcomeKind::kChain) {
    sys.terminal.chain_requested = 1;
    // "E" loads the next program quietly as well as without its check.
    SetLoadOptions(
        sys,
        ProgramOptions{.keep_registers = outcome.keep_registers, .skip_check = outcome.skip_check},
        true);
  } else {
    // A plain end writes this one loader flag directly; the skip_check of its outcome is not used.
    s.loader.keep_registers = outcome.keep_registers ? 1 : 0;
  }
  s.end_message = outcome.end_message ? 1 : 0;
  s.error = 0;
  s.end = 1;
}

}  // namespace kvt
