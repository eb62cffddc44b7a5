// State of kvt's status line and of the notices about the line: what was
// last shown, what the line was found in at the last look, and when that
// look was, so the next one costs nothing while nothing can have changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kvt::host {
class Line;
}  // namespace kvt::host

namespace kvt {

// The line as the user sees it: carrying bytes, ended on its far side, or a
// pty that nobody holds open on its other side (still usable).
enum class LineState : std::uint8_t { kOpen, kClosed, kPeerAbsent };

// Which notice stands, if any: one about the line, or one of the system's
// own (a transfer's outcome, a save that failed).
enum class LineNotice : std::uint8_t { kNone, kClosed, kPeerAbsent, kMessage };

struct StatusLineState {
  // Bytes of the status line's text: up to 240 columns of UTF-8, a
  // character of up to four bytes in each.
  static constexpr std::size_t kTextSize = 240 * 4 + 16;
  // Bytes kept of the line's name as the status line shows it: its line spec
  // and, for a pty, its path; far more than its share of the columns.
  static constexpr std::size_t kLineNameSize = 256;
  static constexpr std::size_t kMessageSize = 512;

  // The line the name was taken from; a line spec and a pty's path never change,
  // so they are asked for once.
  const host::Line* named_line = nullptr;
  std::array<char, kLineNameSize> line_name{};
  std::size_t line_name_size = 0;

  std::array<char, kTextSize> shown{};  // the text last given to the display
  std::size_t shown_size = 0;
  bool looked = false;               // a first look has been taken
  std::uint64_t sleeps_at_look = 0;  // the machine's idle sleeps at that look
  bool key_since_look = false;       // a key was typed since that look
  LineState line_state = LineState::kOpen;
  bool peer_seen = false;  // a pty's other side was open at some look
  LineNotice notice = LineNotice::kNone;
  // The text of a notice of the system's own while it stands: a notice about
  // the line that comes meanwhile (a transfer's peer ends with its file)
  // joins it instead of taking its place.
  std::array<char, kMessageSize> message{};
  std::size_t message_size = 0;
};

}  // namespace kvt
