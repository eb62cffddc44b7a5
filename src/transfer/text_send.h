// The text send: the file open in slot 0 goes out on the line through the
// file sender, a byte at a time at a pace the far side can take, with line
// feeds left out so lines end in CR alone (the transmit path adds LF after
// CR when that option is on). The far side's replies are shown meanwhile in
// a window between a title bar and a hint bar, with ESC shown as "^" so
// they cannot steer the screen; they bypass the terminal loop, so they are
// neither logged nor kept in the backlog nor seen by a program.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// Shows every byte waiting in the receive ring, ESC as "^", without
// logging it. Returns true when anything was shown.
bool ShowReceived(System& sys);

// The run on the file open in slot 0, over the screen the caller saved:
// the screen under the caller's window comes back and is saved again,
// the bars and the window are drawn, the file is sent; after its last
// byte replies are shown until six seconds pass without one or a key is
// pressed. Returns 0 when the file was sent (to its end, a 1Ah byte or
// ESC), with transfer_done set and the screen restored; 1 on a read
// error, with the file closed, a beep and "Error in operation of file"
// shown, and the screen restored.
int SendTextFile(System& sys);

// "\r\n file was Transmission \r\n" in black on yellow, on the terminal;
// the colour in force is put back after it.
void ReportTransmission(System& sys);

}  // namespace kvt
