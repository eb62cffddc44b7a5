// Commands on the T registers and the clock: set a register from the DOS
// clock or from values, add a duration, compare two times, measure between
// them, show a time and turn it into text, the day of the week, and the
// pause of a number of seconds.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kTimeHandler;
extern const CommandHandler kSettimeHandler;
extern const CommandHandler kDisptimeHandler;
extern const CommandHandler kAddtimeHandler;
extern const CommandHandler kCmptimeHandler;
extern const CommandHandler kSubtimeHandler;
extern const CommandHandler kWstimeHandler;
extern const CommandHandler kWeekHandler;

}  // namespace kvt
