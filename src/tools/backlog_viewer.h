// The backlog viewer: the lines the backlog holds, a page at a time, with a
// highlighted selection the user moves, a mark to come back to, a save of
// the whole backlog to a file, and a picked line edited on the status line
// and sent. It takes over the screen and the keyboard until the user
// leaves; the terminal loop does not run meanwhile, so received bytes wait
// in the receive ring. Stored escape sequences show as text.
//
// Keys: cursor up and down move the selection, Page Up and Page Down 21
// lines; F6 marks the selected line, F10 shows from the mark, F9 from the
// oldest line, F8 from the first page's top; F7 saves; CR picks the
// selected line; ESC leaves. Moving past either end beeps.
#pragma once

#include <optional>

namespace kvt {

struct System;

// Runs until the user leaves with ESC or sends a picked line with CR. A
// picked line left with cursor down goes out too, and the viewer stays.
// The caller saves the screen before and restores it after.
void BacklogViewer(System& sys);

// The viewer for the script: a picked line, as the user edited it, ends it
// with CR or cursor down and is not sent. Returns the picked text's length
// (the text is in sys.backlog_viewer.edit_line, zero-terminated), or no
// value when the user left with ESC. The caller saves and restores the
// screen.
std::optional<int> PickBacklogLine(System& sys);

}  // namespace kvt
