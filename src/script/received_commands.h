// Line commands that copy what the remote side sent into a WM register:
// SETINWM takes a quarter of the received text, RSINWM reads a line the
// remote user types, echoing it.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kSetinwmHandler;
extern const CommandHandler kRsinwmHandler;

}  // namespace kvt
