// The two full-screen windows of the main menu that show information and
// wait for ESC: the help screen with the hot keys, the shell and the port,
// and the file operation error screen with the flags the last file
// operations left. Each saves the screen and restores it at the end.
#pragma once

namespace kvt {

struct System;

void HelpScreen(System& sys);
void FileErrorScreen(System& sys);

}  // namespace kvt
