// The backlog: every line the terminal shows from the line, kept in a ring
// of text lines for the viewer and the script, and its file "zxbklog",
// which keeps the backlog between runs when the settings ask for it.
#pragma once

#include <cstdint>

#include "platform/control_codes.h"
#include "system/system.h"
#include "tools/backlog_state.h"
#include "tools/save_notice.h"

namespace kvt {

// The file the backlog lives in between runs, in the current directory.
inline constexpr std::uint8_t kBacklogFileName[] = "zxbklog";

// Ends the line being written: the next slot becomes the current line,
// and when that slot held the oldest line, the oldest line moves on. The
// ring advances by offsets only; nothing stored moves.
void EndBacklogLine(BacklogState& b);

// Takes one byte of received text, as the screen shows it (a TAB already
// turned into blanks): CR ends the line, other control bytes up to 1Ah are
// dropped, ESC is kept as "^" and everything else joins the current line,
// which ends by itself when it is full. Runs for every received byte.
[[gnu::always_inline]] inline void BacklogStore(System& sys, std::uint8_t byte) {
  BacklogState& b = sys.backlog;
  if (byte == kCr) {
    b.store[b.write_pos] = 0;
    EndBacklogLine(b);
    return;
  }
  if (byte <= 0x1A) return;
  b.store[b.write_pos] = byte == kEsc ? '^' : byte;
  ++b.write_pos;
  if (b.write_pos == b.current_line + kBacklogLineSize) {
    EndBacklogLine(b);
    return;
  }
  b.store[b.write_pos] = 0;
}

// The slot after a line, wrapping from the end of the store to its start.
inline std::uint16_t NextBacklogLine(std::uint16_t line) {
  const int next = line + kBacklogLineSize;
  return next == kBacklogStoreSize ? 0 : static_cast<std::uint16_t>(next);
}
// The slot before a line, wrapping from the start of the store to its end.
inline std::uint16_t PreviousBacklogLine(std::uint16_t line) {
  return line == 0 ? kBacklogStoreSize - kBacklogLineSize
                   : static_cast<std::uint16_t>(line - kBacklogLineSize);
}
// The length of a held line's text: up to its 0, at most 80 bytes.
int BacklogLineLength(const BacklogState& b, std::uint16_t line);

// Writes the held lines to the named file, oldest first, each followed by
// CR LF: to a fresh file beside it that takes its place once it is whole.
// Returns true when the file holds them. On failure the old file is left
// as it was byte for byte, the DOS error flags keep the cause, the notice
// "NAME not saved: REASON" shows and `failure` holds its text.
bool BacklogSave(System& sys, const std::uint8_t* name, SaveNotice& failure);
// The same, for a caller that needs only the result.
bool BacklogSave(System& sys, const std::uint8_t* name);
// Reads the backlog file into the store at start-up; a missing file leaves
// the backlog empty without a word.
void BacklogLoad(System& sys);

}  // namespace kvt
