// kvt's own status line and the notices about the line. The status line
// names the line (with a pty's path), the line settings as the settings
// dialog shows them, the log, the line's state and the key to the menu; it
// is drawn under the screen when the terminal has a row for it. When the
// far side of the line ends, a notice says so until the next key, and keys
// meant for the line beep from then on; a pty nobody holds open on its
// other side has a notice while that lasts.
//
// The terminal loop looks here only at turns that found nothing to do, and
// the look reads no more than one flag of the line unless a key was typed
// or the machine slept since the last look (a menu, a dialog or a program
// may have changed what the status line shows) or the line has just closed.
#pragma once

#include <string_view>

namespace kvt {

struct System;

// Columns the status line is fitted to: the display's, at least the
// screen's 80 and at most kMaxStatusLineColumns; the line's name gives way
// first.
inline constexpr int kStatusLineColumns = 80;
inline constexpr int kMaxStatusLineColumns = 240;

// At a turn that found nothing: looks at the line, raises or takes away its
// notice as its state changed, and gives the status line to the display
// when its text changed. Does nothing before start-up has installed the
// driver.
void RefreshStatus(System& sys);

// A key was typed: a standing notice goes. Returns true when the key would
// be sent on a line whose far side has ended; the caller beeps instead of
// sending it. Menus, hot keys and editors take their keys as ever.
bool LineRefusesKey(System& sys);

// A notice of the system's own, such as a transfer's outcome or a save that
// failed: on the status line, or over row 25 without one, until the next
// key. UTF-8; a control character or a byte that is no character shows as
// "?".
void ShowUserNotice(System& sys, std::string_view text);

}  // namespace kvt
