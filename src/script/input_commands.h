// Console commands that take a line or a number from the local keyboard
// into a register.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kInputwmHandler;
extern const CommandHandler kInputmHandler;

}  // namespace kvt
