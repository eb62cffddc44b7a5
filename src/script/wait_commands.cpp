// A waiting command begins on its first call and is then called once per
// turn of the terminal loop until it ends, so received data keeps reaching
// the screen while it waits. Its time limit is the script's seconds timer.
#include "script/wait_commands.h"

#include <cstdint>
#include <optional>

#include "platform/timers.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "script/received_text.h"
#include "script/wait_pattern.h"
#include "script/wait_turn.h"
#include "system/system.h"

namespace kvt {

namespace {

constexpr std::uint16_t kMostSeconds = 255;
constexpr std::uint16_t kMostQuietTime = 999;

// The sub-states of a command that waits.
constexpr std::uint8_t kWaiting = 1;
constexpr std::uint8_t kCountingSilence = 2;  // WAIT with "C"

// Whether this call reads the clock: a call that finds no character
// appended since the last one always does, and so does one that finds the
// clock's count of characters since the last read.
bool ClockReadDue(System& sys) {
  WaitProgress& w = sys.script.wait;
  const std::uint32_t appended = sys.script.received.appended;
  const bool due = appended == w.seen || appended - w.clock_at >= kCharsPerClockRead;
  w.seen = appended;
  if (due) w.clock_at = appended;
  return due;
}

// Starts the script's timer on a fresh seconds value, so that the first
// second counted is a whole one and a limit of n runs out after between
// n - 1 and n seconds.
void StartScriptTimer(System& sys, std::uint8_t limit) {
  SecondsTimer& timer = sys.platform.seconds_timer_b;
  PollSecondsTimer(sys, timer);
  StartSecondsTimer(timer, limit);
  sys.script.wait.seen = sys.script.received.appended;
  sys.script.wait.clock_at = sys.script.received.appended;
}

// Starts the count again while text arrives. A seconds value left from an
// earlier read only lets the first second counted come early, as any start
// may.
void RestartScriptTimer(System& sys, std::uint8_t limit) {
  SecondsTimer& timer = sys.platform.seconds_timer_b;
  if (ClockReadDue(sys)) PollSecondsTimer(sys, timer);
  StartSecondsTimer(timer, limit);
}

// Whether the limit has run out, on a poll of the script's timer.
bool ScriptTimerExpired(System& sys) {
  if (!ClockReadDue(sys)) return false;
  SecondsTimer& timer = sys.platform.seconds_timer_b;
  PollSecondsTimer(sys, timer);
  return timer.expired == 1;
}

// WAIT: n seconds, a plain number; with ",C" they count only while the
// line is silent. Another letter after the comma counts as none.
struct WaitOperand {
  std::uint8_t seconds = 0;
  bool counts_silence = false;
};

std::optional<WaitOperand> ParseWait(System& sys) {
  const std::optional<std::uint16_t> n = ParseNumber(sys, true);
  if (!n || *n > kMostSeconds) return std::nullopt;
  WaitOperand o{static_cast<std::uint8_t>(*n)};
  if (CurrentByte(sys) == ',') {
    o.counts_silence = NextByte(sys) == 'C';
  } else if (CurrentByte(sys) != 0) {
    return std::nullopt;
  }
  return o;
}

// Ends when text has arrived and the line has then been quiet for the
// quiet time; a time-out skips the next line.
Outcome RunWait(System& sys, const WaitOperand& o) {
  ScriptState& s = sys.script;
  ReceivedText& r = s.received;
  if (s.sub_state == 0) {
    r.settled = 0;
    StartScriptTimer(sys, o.seconds);
    s.sub_state = o.counts_silence ? kCountingSilence : kWaiting;
  }
  // Text still arriving holds the count of silent seconds at zero.
  if (s.sub_state == kCountingSilence && r.new_data == 1) {
    RestartScriptTimer(sys, o.seconds);
    return StepPending();
  }
  if (ScriptTimerExpired(sys)) return SkipNext();
  if (r.settled != 1) return StepPending();
  r.settled = 0;
  return StepDone();
}

// WAITW and WWAITW: the limit ("#" and a number or an M register), a comma
// and the text.
struct WaitwOperand {
  std::uint8_t seconds = 0;
  bool wildcards = false;
  PatternSource pattern;
};

std::optional<WaitwOperand> ParseWaitw(System& sys) {
  const bool wildcards = sys.script.current_command == kCmdWwaitw;
  const std::optional<std::uint16_t> v = ParseValue(sys);
  if (!v || *v > kMostSeconds || CurrentByte(sys) != ',') return std::nullopt;
  const std::optional<PatternSource> pattern = ParsePatternSource(sys);
  if (!pattern) return std::nullopt;
  return WaitwOperand{static_cast<std::uint8_t>(*v), wildcards, *pattern};
}

// Ends when the text occurs anywhere in the received text, what arrived
// before the command included; a time-out, or an empty text at once, skips
// the next line.
Outcome RunWaitw(System& sys, const WaitwOperand& o) {
  ScriptState& s = sys.script;
  WaitProgress& w = s.wait;
  if (s.sub_state == 0) {
    s.received.settled = 0;
    if (LoadPattern(sys, o.pattern) == 0) return SkipNext();
    StartScriptTimer(sys, o.seconds);
    StartWaitSearch(sys, o.wildcards);
    s.sub_state = kWaiting;
  }
  ReceivedText& r = s.received;
  r.watch_char = -1;
  if (ScriptTimerExpired(sys)) return SkipNext();
  if (r.count != 0 && r.appended != w.searched && ContinueWaitSearch(sys, o.wildcards)) {
    return StepDone();
  }
  // Text with wildcards may end on any character; the loop then steps at
  // every turn.
  if (!o.wildcards && w.width != 0) WatchForWaitEnd(s);
  return StepPending();
}

Outcome RunIfinrs(System& sys, const NoOperand&) {
  return DoneIf(sys.script.received.settled == 1);
}

Outcome RunInrst(System& sys, const NoOperand&) {
  ClearReceived(sys);
  return StepDone();
}

// RSSTI: the quiet time in hundredths of a second, a plain number.
struct QuietTimeOperand {
  std::uint16_t hundredths = 0;
};

std::optional<QuietTimeOperand> ParseRssti(System& sys) {
  const std::optional<std::uint16_t> n = ParseNumber(sys, true);
  if (!n || *n > kMostQuietTime || CurrentByte(sys) != 0) return std::nullopt;
  return QuietTimeOperand{*n};
}

Outcome RunRssti(System& sys, const QuietTimeOperand& o) {
  sys.platform.idle_stopwatch.limit = o.hundredths;
  return StepDone();
}

}  // namespace

constinit const CommandHandler kWaitHandler = MakeHandler<WaitOperand, ParseWait, RunWait>();
constinit const CommandHandler kWaitwHandler = MakeHandler<WaitwOperand, ParseWaitw, RunWaitw>();
constinit const CommandHandler kIfinrsHandler = MakeHandler<NoOperand, ParseNoOperand, RunIfinrs>();
constinit const CommandHandler kInrstHandler = MakeHandler<NoOperand, ParseNoOperand, RunInrst>();
constinit const CommandHandler kRsstiHandler =
    MakeHandler<QuietTimeOperand, ParseRssti, RunRssti>();

}  // namespace kvt
