// The whole backlog sent on the line: what the script's BLSEND does.
#pragma once

namespace kvt {

struct System;

// Sends every held line, from the oldest to the current one, each line's
// text (up to its 0, at most 80 bytes) followed by CR and LF, through
// SendByte, so the bytes are paced as every sender's are. The store is
// left as it was.
void SendBacklog(System& sys);

}  // namespace kvt
