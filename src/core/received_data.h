// The receive path of the terminal loop: one received character at a time
// from the receive ring to the log files, the script, the backlog and the
// screen.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// Handles one received character: one byte, or a Shift-JIS pair whose
// second byte is waited for a little so the pair is drawn as one. Returns
// true when a byte was taken, false when the ring was empty (what the log
// files hold is then written out).
bool DrainReceived(System& sys);

// The same with the backlog store left out: what the benchmark of the
// store's cost compares the receive path with. The system never calls it.
bool DrainReceivedWithoutBacklog(System& sys);

// Gives one received byte to the open log files: the log of slot 1 and,
// unless it is paused, the download file of slot 2. The bytes reach the
// files a buffer at a time and whenever the line is quiet; a write that
// fails closes that file silently and clears its bit of log_open.
void LogReceived(System& sys, std::uint8_t b);

}  // namespace kvt
