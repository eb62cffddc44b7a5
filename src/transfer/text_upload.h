// The main menu's "Text uploading": asks whether to send with the short
// pacing, then for the file name, and sends the file (text_send.h); a file
// picked from the list with "T" is followed by the list again, so several
// files go out one after another.
#pragma once

namespace kvt {

struct System;

// The question, the name prompt, the send, and "file was Transmission" on
// the terminal after each file sent. ESC at the question does nothing;
// no name shows "Discontinued", a file that cannot be opened "Error in
// operation of file".
void TextUpload(System& sys);

}  // namespace kvt
