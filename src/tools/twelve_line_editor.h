// The twelve-line editor: a window of twelve stored send lines, any of
// which the user edits and sends on the line. The lines and the line last
// used stay for the whole run; F6 saves them to "ED12".
//
// Keys of the list: Up and Down move the bar round the twelve lines, PgUp
// and PgDn jump to the first and last; CR and F8 send the line with CR and
// close, F9 sends it without CR and closes, F7 sends all twelve lines, each
// with CR, and closes; F6 saves; ESC closes. BS, Left, Home and every
// character start editing the line with that key; any other key is ignored.
// While a line is edited, Up and Down go to the line above or below, CR
// sends it and closes, ESC closes and keeps the edited text.
#pragma once

#include <cstdint>

#include "tools/editor_state.h"

namespace kvt {

struct System;

// Sends a stored line with SendByte (an LF follows CR when the option for
// sent CRs is on; nothing is echoed): a backslash and a letter of the
// escape table go out as the byte they stand for, a backslash before any
// other character goes out with it, and a backslash ending the line is
// dropped. With with_cr a CR follows the text.
void SendStoredLine(System& sys, const std::array<std::uint8_t, kSendLineSize>& line, bool with_cr);

// Runs the editor over the terminal screen until it closes; the screen
// under it is saved first and restored at the end. The line under the bar
// becomes the current line each time the list returns.
void TwelveLineEditor(System& sys);

}  // namespace kvt
