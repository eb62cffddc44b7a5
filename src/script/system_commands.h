// Commands that reach beyond the terminal: EXE runs a command line through
// the command interpreter, the serial line kept or released around it;
// INT calls the DOS or BIOS services kvt plays (script/interrupt_services.h);
// OUTPT and INPT write and read the emulated machine's I/O ports; PWSET
// locks the main menu with a password kept in memory only.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kExeHandler;
extern const CommandHandler kPwsetHandler;
extern const CommandHandler kIntHandler;
extern const CommandHandler kOutptHandler;
extern const CommandHandler kInptHandler;

}  // namespace kvt
