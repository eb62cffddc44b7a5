// The main menu's "Log file making": asks for a log file name and starts
// capturing received data into it, switches to another file, or, given
// no name, stops the capture.
#pragma once

namespace kvt {

struct System;

// The prompt window with the active log's name on its bottom row, the
// name prompt, then the capture started, switched or stopped with its
// message; the screen is restored.
void LogFileCommand(System& sys);

}  // namespace kvt
