// Console commands that show texts and register values and beep, and the
// printer command that only checks its register.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kDispHandler;
extern const CommandHandler kPrintwmHandler;
extern const CommandHandler kPrintmHandler;
extern const CommandHandler kLprnwmHandler;
extern const CommandHandler kBzHandler;

}  // namespace kvt
