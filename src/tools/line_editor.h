// The one-line editor: an edit line on screen row 23 below the running
// terminal. The user edits a line there and sends it with CR or a cursor
// key; the terminal loop gives it the typed keys while it is open and a
// turn for each byte while a line goes out. Received text goes on in the
// rows above it meanwhile.
//
// A line is sent through the typed-key path, so the options for typed keys
// apply. Backslash escapes in it ("\^" for ESC and the others of the
// editors' table) go out as their control byte; a backslash before any
// other character, or at the end, goes out as it is.
#pragma once

#include <cstdint>

#include "system/system.h"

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

// Opens the edit line: the terminal's text moves up a row and the terminal
// goes on in the rows above the edit row. Nothing happens when it is open.
void OpenLineEditor(System& sys);
// Blanks the edit row and gives the terminal its whole window back, with
// its cursor and attribute as they are; a line being sent stops. Nothing
// happens when the editor is closed.
void CloseLineEditor(System& sys);
// The menu item: closes the editor when it is open, else opens it.
void LineEditorItem(System& sys);

// A typed key that is not a hot key, while the edit line is open: an edit,
// the start of sending (CR, cursor down, cursor up), or a beep.
void LineEditorKey(System& sys, std::uint8_t key);
// Sends the next byte of the line being sent; after the line's end the
// edit row is ready for the next line.
void LineEditorSendStep(System& sys);

}  // namespace kvt
