// The one-line editor: an edit line on screen row 23 below the running
// terminal. The user edits a line there and sends it with CR or a cursor
// key; the terminal loop gives it the typed keys while it is open and a
// turn for each byte while a line goes out.
//
// The editor is not built yet: it never opens, so every typed key goes to
// the line as before.
#pragma once

#include <cstdint>

#include "core/system.h"

namespace kvt {

// Whether the edit line is open and takes the typed keys.
inline bool LineEditorOpen(const System& sys) {
  return sys.editors.line_editor.active;
}
// Whether a line is going out: the turn belongs to the editor then, and no
// key is read.
inline bool LineEditorSending(const System& sys) {
  return sys.editors.line_editor.send_state == kLineSending;
}

// Opens the edit line, as the menu item does; start-up calls it when the
// settings ask to start in the editor.
void OpenLineEditor(System& sys);
// A typed key that is not a hot key, while the edit line is open.
void LineEditorKey(System& sys, std::uint8_t key);
// Sends the next byte of the line being sent.
void LineEditorSendStep(System& sys);

}  // namespace kvt
