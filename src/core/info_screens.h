// The two full-screen windows of the main menu that show information and
// wait for ESC: the help screen with the hot keys, the shell and the port,
// and the file operation error screen with the flags the last file
// operations left. Each saves the screen and restores it at the end.
#pragma once

namespace kvt {

struct System;
struct ErrorListing;

void HelpScreen(System& sys);
void FileErrorScreen(System& sys);
// Prints what DosError listed through the console, each text at its row
// and column, the cursor left as the listing says.
void ShowErrorListing(System& sys, const ErrorListing& listing);

}  // namespace kvt
