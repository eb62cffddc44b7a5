// Line commands that send texts and register contents.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kSendHandler;
extern const CommandHandler kSendwmHandler;
extern const CommandHandler kSendmHandler;

}  // namespace kvt
