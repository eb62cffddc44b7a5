// KVMENU: a pop-up menu of lines read from a text file, whose choice picks
// the line the program continues on.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kKvmenuHandler;

}  // namespace kvt
