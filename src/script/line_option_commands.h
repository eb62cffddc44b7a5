// Line commands that change how the line and the terminal work: the line
// settings, the break and the line cut, and the terminal options for
// sending, echo and the display of received data. The options keep their
// values when the program ends, all but the display of received data,
// which the end of the program switches on again.
#pragma once

namespace kvt {

struct CommandHandler;

// RSSET: the line settings from a settings text, written or in a WM register.
extern const CommandHandler kRssetHandler;
extern const CommandHandler kSendbrkHandler;
extern const CommandHandler kDiscntHandler;

// One handler per option command, each setting or clearing its field.
extern const CommandHandler kKeyrsoffHandler;
extern const CommandHandler kKeyrsonHandler;
extern const CommandHandler kSaddlfonHandler;
extern const CommandHandler kSaddlfoffHandler;
extern const CommandHandler kAddlfonHandler;
extern const CommandHandler kAddlfoffHandler;
extern const CommandHandler kLecbkonHandler;
extern const CommandHandler kLecbkoffHandler;
extern const CommandHandler kInrsoffHandler;
extern const CommandHandler kInrsonHandler;
// KNJBS "1" or "2": one or two BS for a BS over a double-byte character.
extern const CommandHandler kKnjbsHandler;

}  // namespace kvt
