#include "script/command_dispatch.h"

#include "console/screen.h"
#include "console/terminal_output.h"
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
  const CommandRow* row = FindCommand(sys.script.current_command);
  if (row != nullptr) PrintString(sys, reinterpret_cast<const std::uint8_t*>(row->keyword));
  PrintString(sys, kMistake);
  RestoreColour(sys, saved);
  sys.script.error = 1;
}

}  // namespace kvt
