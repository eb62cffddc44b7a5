// The interpreter: one step of the running program per turn of the
// terminal loop (a command begun, or a waiting one run again), the normal
// and the error end, the stop from outside, and the reset that every end
// and every load passes through. The terminal loop calls RunStep, ReceivedByte and ReceivedIdle,
// and the loader's LoadStartupScript and LoadChainedProgram
// (program_loader.h).
#pragma once

#include <cstdint>

#include "script/received_text.h"
#include "system/system.h"

namespace kvt {

// Runs one step. Returns false when the command is still waiting, so the
// terminal loop may let the machine sleep; true when a command ran.
bool RunStep(System& sys);
// Clears the state of a running program; the registers, the script's open
// download file and its first upload channel stay when the keep-registers
// option is set. The GOSUB depth and the error are left for the next load.
void ResetInterpreter(System& sys);
// Ends the running program at once, from outside it (the user's stop):
// the registers and the script's files go, whatever option it was
// started with, and the interpreter is reset.
void EndProgramNow(System& sys);
// The received text the running program looks at: a byte the terminal
// loop took from the line, and a poll of the line that found nothing.
inline void ReceivedByte(System& sys, std::uint8_t b) {
  AppendReceivedText(sys.script.received, b);
}
void ReceivedIdle(System& sys);

}  // namespace kvt
