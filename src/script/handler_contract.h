// How a command handler ends, as the interpreter reads it after each call:
// done (the next line follows), skip (the line after the next follows),
// pending (nothing to call: the same handler runs again next turn), a jump
// to a line, or a failure with its report. Also the handler of every
// command whose part of the system is not there yet.
#pragma once

#include <cstdint>

#include "core/system.h"

namespace kvt {

// True while the loader's check pass calls the handler: the operand is read
// and validated, and nothing else happens.
inline bool Checking(const System& sys) {
  return sys.script.check_mode == 1;
}

void StepDone(System& sys);
void SkipNext(System& sys);
// Ends the command with the program counter moving to the line-table
// index target.
void JumpTo(System& sys, int target);
// Prints the command's error report (its keyword joined to "mistake is
// found in the command") and sets the error; the interpreter then ends the
// program.
void StepFail(System& sys);
// A command whose handler is built with a later part of the system: it
// fails as a failing handler fails, in the check pass and when run.
void NotBuilt(System& sys);

// DISP and SEND: the operand is a text with escapes (a number in it ends
// only with "_"), handed byte by byte to each when the command runs.
void TextCommand(System& sys, void (*each)(System& sys, std::uint8_t b));

// The colour in force, kept while a report prints in its own colour.
struct SavedColour {
  std::uint8_t current_attribute = 0;
  std::uint8_t program_colour = 0;
};
SavedColour SaveColour(const System& sys);
void RestoreColour(System& sys, SavedColour saved);

}  // namespace kvt
