// The file sender: reads the file open in slot 0 one byte at a time, from
// its start to its end or a Ctrl-Z, and gives each byte to the reader that
// startup_phase names: 1 the twelve-line editor's store ("ED12"), 2 the
// settings parser ("KVTI"). Before each byte it looks at the keyboard: ESC
// ends the file, "S" or "s" pauses until the next key.
#pragma once

namespace kvt {

struct System;

// Returns 0 when the file ended (its end, a Ctrl-Z byte, ESC, or the
// twelfth editor line), with slot 0 closed; 1 on a read error, with slot 0
// still open for the caller to close.
int SendFile(System& sys);

}  // namespace kvt
