/*
 * Asks before ending a running program and prints the end report, or shows a timed notice when
 * none runs. The notice pairs its own SaveScreen with a RestoreScreen. After the question the
 * screen is restored before anything is printed, so the report lands on the terminal's own screen,
 * and the interpreter is ended last.
 */
#include "script/stop_program.h"

#include "console/terminal_output.h"
#include "platform/timers.h"
#include "script/handler_contract.h"
#include "script/interpreter.h"
#include "system/system.h"
#include "widgets/dialogs.h"
#include "widgets/saved_colour.h"

namespace kvt {

namespace {

constexpr std::uint8_t kNoticeFrameColour = 42;  // black on green
constexpr int kNoticeTicks = 20;                 // about 1.1 seconds
const std::uint8_t kNothingToStop[] = "\x1b[36mThe program operation is not done just now";
const std::uint8_t kLineEnd[] = "\r\n";
const std::uint8_t kStopped[] = "\x1b[46mProgram operation end \r\n";

void ShowNothingToStop(System& sys) {
  SaveScreen(sys);
  SetWindow(sys, kMessageShape, kNoticeFrameColour, " Program operation end");
  MessageWindow(sys);
  PrintString(sys, kNothingToStop);
  WaitTicks(sys, kNoticeTicks);
  RestoreScreen(sys);
}

}  // namespace

void StopProgram(System& sys) {
  if (sys.terminal.program_running != 1) {
    ShowNothingToStop(sys);
    return;
  }
  const std::uint8_t answer = AskYesNo(sys, " Is the program interrupted?");
  RestoreScreen(sys);
  // Any answer but '1' leaves the program running, with the screen already restored.
  if (answer != '1') return;
  // The report is the normal end's, in its colour, with the terminal's
  // colour back afterwards.
  const SavedColour saved = SaveColour(sys);
  PrintString(sys, kLineEnd);
  PrintString(sys, kStopped);
  RestoreColour(sys, saved);
  EndProgramNow(sys);
}

}  // namespace kvt
