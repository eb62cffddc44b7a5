// The backlog: every line the terminal shows from the line, kept in a ring
// of text lines for the viewer and the script, and its file "zxbklog",
// which keeps the backlog between runs when the settings ask for it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "core/system.h"
#include "platform/control_codes.h"
#include "tools/backlog_state.h"

namespace kvt {

// The file the backlog lives in between runs, in the current directory.
inline constexpr std::uint8_t kBacklogFileName[] = "zxbklog";

// Ends the line being written: the next slot becomes the current line,
// and when that slot held the oldest line, the oldest line moves on. The
// ring advances by offsets only; nothing stored moves.
void EndBacklogLine(BacklogState& b);

// What the store keeps of each byte value: 0 for the bytes that add
// nothing to the line (CR, which ends it, and the other control bytes up
// to 1Ah, which are dropped), "^" for ESC, every other byte as it is.
inline constexpr std::array<std::uint8_t, 256> kBacklogKept = [] {
  std::array<std::uint8_t, 256> kept{};
  for (int b = kSub + 1; b < 256; ++b)
    kept[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  kept[kEsc] = '^';
  return kept;
}();

// A byte that adds nothing to the line: CR ends it, the others are
// dropped. Out of line, since text is mostly bytes that are kept.
void BacklogControl(BacklogState& b, std::uint8_t byte);

// Takes one byte of received text, as the screen shows it (a TAB already
// turned into blanks): CR ends the line, other control bytes up to 1Ah are
// dropped, ESC is kept as "^" and everything else joins the current line,
// which ends by itself when it is full. Runs for every received byte: a
// kept byte goes in with the 0 that ends the line behind it, in one write.
[[gnu::always_inline]] inline void BacklogStore(System& sys, std::uint8_t byte) {
  BacklogState& b = sys.backlog;
  const std::uint8_t kept = kBacklogKept[byte];
  if (kept == 0) [[unlikely]] {
    BacklogControl(b, byte);
    return;
  }
  const std::uint16_t pos = b.write_pos;
  const int line_end = b.current_line + kBacklogLineSize;
  const std::uint8_t with_end[2] = {kept, 0};
  std::memcpy(&b.store[pos], with_end, sizeof with_end);
  const auto next = static_cast<std::uint16_t>(pos + 1);
  b.write_pos = next;
  // A full line has no terminator: the 0 just written lies in the next
  // slot, which the end of the line clears anyway.
  if (next == line_end) [[unlikely]]
    EndBacklogLine(b);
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
// CR LF. Returns true when the file was written and closed; on failure the
// DOS error flags keep the cause and a partial file may be left.
bool BacklogSave(System& sys, const std::uint8_t* name);
// Reads the backlog file into the store at start-up; a missing file leaves
// the backlog empty without a word.
void BacklogLoad(System& sys);

}  // namespace kvt
