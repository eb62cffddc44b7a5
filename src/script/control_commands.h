// Control flow: jumps, subroutines, the end and the chain to another
// program, declarations and the conditional commands on registers,
// received text and keys.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kGotoHandler;
extern const CommandHandler kIfmHandler;
extern const CommandHandler kIfwHandler;
extern const CommandHandler kDeclarationHandler;
extern const CommandHandler kEndHandler;
extern const CommandHandler kRunHandler;
extern const CommandHandler kIfwmHandler;
extern const CommandHandler kIfinkeyHandler;
extern const CommandHandler kInkeyrstHandler;
extern const CommandHandler kGosubHandler;
extern const CommandHandler kReturnHandler;
extern const CommandHandler kMjmpHandler;

}  // namespace kvt
