// Shutdown: closes the log files, saves the backlog when it is kept, shows
// the end banner and gives the serial port back.
#pragma once

namespace kvt {

struct System;

// Ends the session. The process itself ends when the terminal loop sees
// `shutdown_done` and returns to main, so the user's terminal is given back
// on the way out.
void Shutdown(System& sys);

}  // namespace kvt
