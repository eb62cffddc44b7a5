// The binary upload: one file by XMODEM, YMODEM or YMODEM-G from the
// current directory to the line, with the status window over the screen.
// It owns the line, the keyboard and the screen until it ends.
#pragma once

namespace kvt {

struct System;

// From the main menu: the protocol menu and the file-name prompt, then the
// transfer.
void BinaryUpload(System& sys);
// The transfer with the protocol already chosen (ChooseProtocol) and the
// name in the file-name buffer, over the screen the caller saved.
void RunBinaryUpload(System& sys);

}  // namespace kvt
