// The text received while a program runs, which the conditional and the
// waiting commands look at: appending, settling after a quiet time,
// clearing, and the search for a wait string with or without wildcards.
#pragma once

#include <cstdint>

#include "script/script_state.h"

namespace kvt {

struct System;

// The full text's oldest character dropped when its start has reached the
// middle of the store: the rest moves back to the front.
void MoveReceivedToFront(ReceivedText& r);

// Stores a received byte (a zero byte is not stored); at 1019 characters
// the oldest one is dropped. Sets new-data, and counts the byte against a
// pending WAITW's watch.
inline void AppendReceivedText(ReceivedText& r, std::uint8_t b) {
  if (b == 0) return;
  if (r.count < kReceivedTextMax) {
    r.text[r.start + r.count++] = b;
  } else if (r.start + kReceivedTextMax + 1 < kReceivedStoreSize) {
    // Full: the oldest character makes room.
    ++r.start;
    r.text[r.start + kReceivedTextMax - 1] = b;
  } else {
    MoveReceivedToFront(r);
    r.text[kReceivedTextMax - 1] = b;
  }
  r.text[r.start + r.count] = 0;
  r.new_data = 1;
  ++r.appended;
  if (b == r.watch_char) r.watch_until = r.appended;
}

// The first character of the text (count characters, zero-terminated).
const std::uint8_t* ReceivedChars(const ReceivedText& r);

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
