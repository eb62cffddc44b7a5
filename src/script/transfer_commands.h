// Transfers run from a program: the text upload of a named file, the
// binary download and upload with a chosen protocol; and the end of the
// session.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kUpldHandler;
extern const CommandHandler kBindnHandler;
extern const CommandHandler kBinupHandler;
extern const CommandHandler kCloseHandler;

}  // namespace kvt
