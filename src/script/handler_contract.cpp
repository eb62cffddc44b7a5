#include "script/handler_contract.h"

#include "console/screen.h"
#include "console/terminal_output.h"
#include "core/system.h"
#include "script/command_table.h"
#include "script/operands.h"

namespace kvt {

namespace {

constexpr std::uint8_t kReportColour = 22;  // black on red
constexpr int kReportColumn = 5;
const std::uint8_t kMistake[] = "mistake is found in the command\r\n";

void EndCommand(System& sys, std::uint16_t step, std::uint8_t direction) {
  ScriptState& s = sys.script;
  s.current_command = 0;
  s.sub_state = 0;
  s.step = step;
  s.direction = direction;
}

}  // namespace

void StepDone(System& sys) {
  EndCommand(sys, 1, 0);
}

void SkipNext(System& sys) {
  EndCommand(sys, 2, 0);
}

void JumpTo(System& sys, int target) {
  const int p = sys.script.program_counter;
  if (target <= p) {
    EndCommand(sys, static_cast<std::uint16_t>(p - target), 1);
  } else {
    EndCommand(sys, static_cast<std::uint16_t>(target - p), 0);
  }
}

SavedColour SaveColour(const System& sys) {
  return {sys.console.current_attribute, sys.console.program_colour};
}

void RestoreColour(System& sys, SavedColour saved) {
  sys.console.current_attribute = saved.current_attribute;
  sys.console.program_colour = saved.program_colour;
}

void StepFail(System& sys) {
  const SavedColour saved = SaveColour(sys);
  SetCursor(sys, sys.console.cursor.row, kReportColumn);
  SetColourNumber(sys, kReportColour, 1);
  const CommandEntry* entry = FindCommand(sys.script.current_command);
  if (entry != nullptr) PrintString(sys, reinterpret_cast<const std::uint8_t*>(entry->keyword));
  PrintString(sys, kMistake);
  RestoreColour(sys, saved);
  sys.script.error = 1;
}

void NotBuilt(System& sys) {
  StepFail(sys);
}

void TextCommand(System& sys, void (*each)(System& sys, std::uint8_t b)) {
  const std::optional<int> length = ParseText(sys, TextForm::kRest, NumberEnd::kUnderscoreOnly);
  if (!length) {
    StepFail(sys);
    return;
  }
  if (!Checking(sys)) {
    const std::uint8_t* text = sys.script.text_work.data();
    for (int i = 0; i < *length; ++i) each(sys, text[i]);
  }
  StepDone(sys);
}

}  // namespace kvt
