// The "RS-232C Setting" dialog: the user changes the baud rate, XON/XOFF or
// hard flow control, data bits, parity and stop bits in a window. Changes
// stay pending until "Completion" programs the UART (and empties both rings);
// ESC in the top window discards them all.
#pragma once

namespace kvt {

struct System;

// Saves the screen, runs the dialog with the highlight starting on its first
// item, and restores the screen at its end.
void SettingsDialog(System& sys);

}  // namespace kvt
