// The text received while a program runs, which the conditional and the
// waiting commands look at: appending, settling after a quiet time,
// clearing, and the search for a wait string with or without wildcards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/script_state.h"

namespace kvt {

struct System;

// Stores a received byte (a zero byte is not stored); at 1019 characters
// the oldest one is dropped. Sets new-data, and tells a pending WAITW's
// watch when the byte could end its text.
inline void AppendReceivedText(ReceivedText& r, std::uint8_t b) {
  if (b == 0) return;
  // Everything is read before the text bytes are written: such a store
  // may alias any field, which would then be read again.
  const std::uint32_t appended = r.appended;
  const std::uint16_t count = r.count;
  const bool watched = b == r.watch_char;
  const std::size_t at = appended & (kReceivedRing - 1);
  const std::size_t behind = (appended + 1) & (kReceivedRing - 1);
  r.text[at] = b;
  r.text[at + kReceivedRing] = b;
  // The slot behind the text is free (the ring is longer than the text)
  // and holds its terminating zero.
  r.text[behind] = 0;
  r.text[behind + kReceivedRing] = 0;
  r.count = count < kReceivedTextMax ? count + 1 : kReceivedTextMax;
  r.new_data = 1;
  r.appended = appended + 1;
  if (watched) r.watch_until = appended + 1;
}

// The first (oldest) of the text's count characters, which follow it in
// one piece, zero-terminated.
inline const std::uint8_t* ReceivedChars(const ReceivedText& r) {
  return r.text.data() + ((r.appended - r.count) & (kReceivedRing - 1));
}

// The same for the program's received text.
void AppendReceived(System& sys, std::uint8_t b);
// A poll that found nothing: once the line has been quiet for the idle
// limit, text that arrived counts as settled.
void IdleTickReceived(System& sys);
// Empties the text and clears new-data and settled.
void ClearReceived(System& sys);
// Whether the pattern buffer occurs in the received text.
bool MatchWaitString(System& sys, bool wildcards);

// The search of a command that waits over many turns for the pattern
// buffer: each turn looks only where a match can have come with the
// characters appended since the last look, so a wait through a flood costs
// the pattern's width per character, not the whole text.
// Starts a search of the whole text as it stands, for the pattern buffer
// as it stands.
void StartWaitSearch(System& sys, bool wildcards);
// Whether the pattern occurs in the received text; the pattern and the
// wildcards flag must stay as they were when the search started.
bool ContinueWaitSearch(System& sys, bool wildcards);

}  // namespace kvt
