// Console commands that shape the screen for a program: the text window
// with its frame and background (WIND), and a titled box (WINDDSP).
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kWindHandler;
extern const CommandHandler kWinddspHandler;

}  // namespace kvt
