// The line command that sends the whole backlog.
#pragma once

namespace kvt {

struct CommandHandler;

// BLSEND: no operand; every held backlog line goes out, oldest first, each
// followed by CR LF. The check pass sends nothing.
extern const CommandHandler kBlsendHandler;

}  // namespace kvt
