// The turn of a WAITW for a plain text that a flood brings one character
// at a time: most such turns find a character that cannot end the text
// while the clock is not due, and the step then stays pending and changes
// nothing but the wait's counts. The terminal loop answers those turns
// here, without the interpreter; the WAITW's step does the same in full.
#pragma once

#include <cstdint>

#include "script/script_state.h"

namespace kvt {

// A flood reaches a waiting command one character a turn, far faster than
// the seconds change: the clock is then read at every 64th call, not for
// every character, where the read would cost more than the character's way
// to the screen.
inline constexpr std::uint8_t kBusyCallsPerClockRead = 64;

// Whether the pending command is a WAITW on a plain text for which one
// character came since its last turn, not the text's last one, with the
// clock not due; if so, the wait's counts move on as the step would move
// them and the step is not needed.
inline bool QuickWaitTurn(ScriptState& s) {
  WaitProgress& w = s.wait;
  const ReceivedText& r = s.received;
  if (w.plain == 0 || s.current_command == 0 || r.count == 0) return false;
  if (r.appended != w.searched + 1 || r.appended == w.seen) return false;
  if (w.busy_calls + 1 >= kBusyCallsPerClockRead) return false;
  if (r.text[r.start + r.count - 1] == s.pattern[w.width - 1]) return false;
  w.seen = r.appended;
  ++w.busy_calls;
  w.searched = r.appended;
  return true;
}

}  // namespace kvt
