// Commands that reach beyond the terminal: EXE runs a command line through
// the command interpreter, the serial line kept or released around it.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kExeHandler;

}  // namespace kvt
