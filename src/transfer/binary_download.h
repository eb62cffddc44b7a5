// The binary download: one file by XMODEM, or one or more by YMODEM or
// YMODEM-G, from the line into files of the current directory, with the
// status window over the screen. It owns the line, the keyboard and the
// screen until it ends.
#pragma once

namespace kvt {

struct System;

// From the main menu: the protocol menu and, for XMODEM, the file-name
// prompt, then the transfer.
void BinaryDownload(System& sys);
// The transfer with the protocol already chosen (ChooseProtocol) and, for
// XMODEM, the name in the file-name buffer, over the screen the caller
// saved.
void RunBinaryDownload(System& sys);

}  // namespace kvt
