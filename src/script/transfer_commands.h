// Transfers run from a program: the text upload of a named file.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kUpldHandler;

}  // namespace kvt
