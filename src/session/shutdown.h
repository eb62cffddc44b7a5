// Shutdown: closes the log files, saves the backlog when it is kept, shows
// the end banner and gives the serial port back. The end of the session
// comes from the menu's quit and from a program's CLOSE alike, so it sits
// below both the terminal's top and the script.
#pragma once

namespace kvt {

struct System;

// Ends the session. The process itself ends when the terminal loop sees
// `shutdown_done` and returns to main, so the user's terminal is given back
// on the way out.
void Shutdown(System& sys);

}  // namespace kvt
