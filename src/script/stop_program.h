// The user's stop of the running program, chosen from the main menu: a
// question first, then the end report and the interpreter's reset. With no
// program running a short notice says there is nothing to stop.
#pragma once

namespace kvt {

struct System;

// Leaves the screen as it found it, apart from the end report printed on
// the terminal after a confirmed stop.
void StopProgram(System& sys);

}  // namespace kvt
