// "Start of program" (main menu C, hot key F2): the program's name asked
// for in a message window, options after a comma cut off, and the program
// loaded in place of any that was running.
#pragma once

namespace kvt {

struct System;

void StartProgram(System& sys);

}  // namespace kvt
