// Line commands that wait for the remote side and test what it sent: WAIT
// for received text to settle, WAITW and WWAITW for a text, IFINRS on the
// settled flag, INRST to forget what was received and RSSTI for the quiet
// time after which received text counts as settled.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kWaitHandler;
extern const CommandHandler kWaitwHandler;  // WAITW, and WWAITW with wildcards
extern const CommandHandler kIfinrsHandler;
extern const CommandHandler kInrstHandler;
extern const CommandHandler kRsstiHandler;

}  // namespace kvt
