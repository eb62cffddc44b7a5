// The turn of a WAITW for a plain text that a flood brings one character
// at a time. Such a text can only end on its last character, so after its
// step the WAITW watches for that character (see ReceivedText): while
// none has come and the clock is not due, a turn that brings characters
// needs no step, and the terminal loop answers it here, moving the wait's
// counts on as the step would.
#pragma once

#include <cstdint>

#include "script/script_state.h"

namespace kvt {

// A flood reaches a waiting command far faster than the seconds change:
// the clock is then read once in this many characters, not for every
// one, where the read and the step around it would cost more than the
// characters' way to the screen. Characters come this fast only when every
// turn finds one; on a slower line turns without one read the clock.
inline constexpr std::uint32_t kCharsPerClockRead = 256;

// Whether the pending WAITW's watch holds and characters came since its
// last turn; if so, none of them can end its text, they count as searched
// and the step is not needed.
inline bool QuickWaitTurn(ScriptState& s) {
  const ReceivedText& r = s.received;
  WaitProgress& w = s.wait;
  if (r.watch_char < 0 || r.appended == w.seen) return false;
  if (static_cast<std::int32_t>(r.watch_until - r.appended) <= 0) return false;
  w.seen = r.appended;
  w.searched = r.appended;
  return true;
}

// Sets the watch after a WAITW's step that left it pending: its text's
// last character, and the count at which the clock is due.
inline void WatchForWaitEnd(ScriptState& s) {
  ReceivedText& r = s.received;
  r.watch_char = s.pattern[s.wait.width - 1];
  r.watch_until = s.wait.clock_at + kCharsPerClockRead;
}

}  // namespace kvt
