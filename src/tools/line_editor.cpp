#include "tools/line_editor.h"

#include <algorithm>

#include "console/beep.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "console/windows.h"
#include "platform/control_codes.h"
#include "platform/strings.h"
#include "serial/send_key.h"
#include "tools/send_escapes.h"

namespace kvt {

namespace {

constexpr int kEditRow = 23;
// The two sub-windows the screen is cut into while the editor is open.
constexpr std::uint8_t kTerminalPart = 1;          // the terminal, above the edit row
constexpr std::uint8_t kEditPart = 2;              // the edit row
constexpr std::uint8_t kEditColourNumber = 52;     // black on cyan
constexpr std::uint8_t kEditRowColour = 0xA5;      // black on cyan
constexpr std::uint8_t kBlockCursorColour = 0x25;  // black on blue
constexpr std::uint8_t kFlagsVisible = 1;

LineEditorState& Editor(System& sys) {
  return sys.editors.line_editor;
}

// Keeps what the terminal writes with, and starts the output engine clean
// for the edit row.
void HoldTerminal(System& sys) {
  ConsoleState& con = sys.console;
  HeldTerminal& h = Editor(sys).held;
  h.row = con.cursor.row;
  h.column = con.cursor.column;
  h.attribute = con.current_attribute;
  h.program_colour = con.program_colour;
  h.cursor_hidden = con.cursor_hidden;
  h.saved_cursor = con.saved_cursor;
  h.engine = TakeEngineProgress(con);
}

// The terminal's part of the screen current again, written as it was
// before the edit row took the screen.
void GiveTerminalBack(System& sys) {
  ConsoleState& con = sys.console;
  const HeldTerminal& h = Editor(sys).held;
  if (!h.cursor_hidden) ShowCursor(sys);
  SelectWindow(sys, kTerminalPart);
  con.current_attribute = h.attribute;
  con.program_colour = h.program_colour;
  SetCursor(sys, h.row, h.column);
  con.no_wrap = false;
  con.saved_cursor = h.saved_cursor;
  ResumeEngineProgress(con, h.engine);
}

// The edit row's colour over the whole row, the cursor at its start.
void PaintEditRow(System& sys) {
  FillRect(sys, kEditRow, kEditRow, 0, kScreenColumns - 1, FillMode::kAttributes,
           ColourAttribute(sys, kEditRowColour));
  SetCursor(sys, kEditRow, 0);
}

// The edit row takes the screen, cleared, for the line to be drawn again.
void TakeEditRow(System& sys) {
  HideCursor(sys);
  sys.console.no_wrap = true;
  SelectWindow(sys, kEditPart);
  SetColourNumber(sys, kEditColourNumber, kFlagsVisible);
  ClearWindow(sys);
  PaintEditRow(sys);
}

// The line input editor on the edit line, drawn on the edit row; with
// keep_position it goes on where the editor's last call left the cursor.
void RunLineInput(System& sys, LineInputMode mode, std::uint8_t key, bool keep_position) {
  LineEditorState& e = Editor(sys);
  LineInputState& kept = sys.console.line_input;
  if (keep_position) {
    kept.kept_index = e.kept_index;
    kept.kept_column = e.kept_column;
  }
  LineInputSettings settings;
  settings.mode = mode;
  settings.given_key = key;
  settings.ending_keys = {kCr, kCr, kCr, kCr};
  settings.highlight = true;
  settings.normal_colour = kEditRowColour;
  settings.highlight_colour = kBlockCursorColour;
  settings.keep_position = keep_position;
  LineInput(sys, settings, e.edit_line.data(), 0, kEditLineSize, /*echo=*/true,
            /*stop_when_full=*/true);
  e.kept_index = kept.kept_index;
  e.kept_column = kept.kept_column;
}

// The line drawn afresh on the edit row, the cursor at its end. No key is
// taken: a key typed meanwhile waits for the terminal loop, which gives it
// to the editor as any other.
void DrawLine(System& sys) {
  RunLineInput(sys, LineInputMode::kGivenKey, 0, false);
}

// One key applied to the line where its cursor stands.
void Edit(System& sys, std::uint8_t key) {
  HoldTerminal(sys);
  TakeEditRow(sys);
  RunLineInput(sys, LineInputMode::kGivenKey, key, true);
  GiveTerminalBack(sys);
}

void StartSending(System& sys, LineSendMode mode) {
  LineEditorState& e = Editor(sys);
  e.send_mode = mode;
  e.send_position = 0;
  e.send_trail = false;
  e.send_state = kLineSending;
}

// A byte of the line goes out as if it had been typed.
void SendCharacter(System& sys, std::uint8_t byte) {
  sys.terminal.last_key = byte;
  sys.terminal.last_key_new = 1;
  SendKey(sys, byte);
}

// After the line's end: an empty line for the next one, or the same line
// kept for sending again.
void FinishLine(System& sys) {
  LineEditorState& e = Editor(sys);
  e.send_state = kLineIdle;
  if (e.send_mode == LineSendMode::kDown) return;
  e.edit_line.fill(0);
  HoldTerminal(sys);
  TakeEditRow(sys);
  DrawLine(sys);
  GiveTerminalBack(sys);
}

// The keys the line input editor handles: deleting, moving, clearing
// (Home), and every character.
bool IsEditKey(std::uint8_t key) {
  return key >= 0x20 || key == kDeletePrefix || key == kBs || key == kCursorLeft ||
         key == kCursorRight || key == kSub;
}

}  // namespace

void OpenLineEditor(System& sys) {
  LineEditorState& e = Editor(sys);
  if (e.active) return;
  ConsoleState& con = sys.console;
  HoldTerminal(sys);
  CloseWindow(sys, kAllWindows);
  // The terminal keeps its columns and its rows above the edit row; its
  // text moves up a row when the edit row would cover its last line, and
  // the cursor with it, so nothing on screen seems to move but that line.
  const WindowRect terminal = con.terminal_window;
  const int bottom = std::min<int>(terminal.bottom, kEditRow - 1);
  const int top = std::min<int>(terminal.top, bottom);
  HeldTerminal& h = e.held;
  if (terminal.bottom >= kEditRow) {
    ScrollWindowUp(sys);
    if (h.row > 0) --h.row;
  }
  h.row = static_cast<std::uint8_t>(std::clamp<int>(h.row, top, bottom));
  OpenWindow(sys, kTerminalPart, top, bottom, terminal.left, terminal.right, false);
  SetCursor(sys, h.row, h.column);

  sys.console.no_wrap = true;
  SetColourNumber(sys, kEditColourNumber, kFlagsVisible);
  HideCursor(sys);
  OpenWindow(sys, kEditPart, kEditRow, kEditRow, 0, kScreenColumns - 1, true);
  PaintEditRow(sys);
  DrawLine(sys);
  GiveTerminalBack(sys);
  e.active = true;
}

void CloseLineEditor(System& sys) {
  LineEditorState& e = Editor(sys);
  if (!e.active) return;
  ConsoleState& con = sys.console;
  const ScreenCursor at = con.cursor;
  const std::uint8_t attribute = con.current_attribute;
  FillRect(sys, kEditRow, kEditRow, 0, kScreenColumns - 1, FillMode::kCharacters, 0);
  FillRect(sys, kEditRow, kEditRow, 0, kScreenColumns - 1, FillMode::kAttributes, kNormalAttribute);
  CloseWindow(sys, kAllWindows);
  SetCursor(sys, at.row, at.column);
  con.current_attribute = attribute;
  e.active = false;
  e.send_state = kLineIdle;
}

void LineEditorItem(System& sys) {
  if (LineEditorOpen(sys)) {
    CloseLineEditor(sys);
  } else {
    OpenLineEditor(sys);
  }
}

void LineEditorKey(System& sys, std::uint8_t key) {
  if (LineEditorSending(sys)) {
    LineEditorSendStep(sys);
    return;
  }
  // The second byte of a double-byte character belongs to it, whatever
  // it is (the second byte of 表 is a backslash).
  if (sys.console.line_input.pending_lead != 0) {
    Edit(sys, key);
    return;
  }
  switch (key) {
    case kCr:
      StartSending(sys, LineSendMode::kCr);
      return;
    case kCursorDown:
      StartSending(sys, LineSendMode::kDown);
      return;
    case kCursorUp:
      StartSending(sys, LineSendMode::kUp);
      return;
    default:
      break;
  }
  // ESC, TAB, a backslash and the flow and break codes go into the line
  // as their escape, so the line shows what it will send.
  if (const std::uint8_t letter = SendEscapeLetter(key); letter != 0) {
    Edit(sys, '\\');
    Edit(sys, letter);
  } else if (IsEditKey(key)) {
    Edit(sys, key);
  } else {
    Beep(sys);
  }
}

void LineEditorSendStep(System& sys) {
  LineEditorState& e = Editor(sys);
  const std::uint8_t* line = e.edit_line.data();
  const int at = e.send_position;
  const std::uint8_t byte = line[at];
  if (e.send_trail) {
    e.send_trail = false;
    e.send_position = static_cast<std::uint8_t>(at + 1);
    SendCharacter(sys, byte);
    return;
  }
  if (byte == 0 || byte == kCr || at + 1 >= kEditLineSize) {
    if (e.send_mode != LineSendMode::kUp) SendCharacter(sys, kCr);
    FinishLine(sys);
    return;
  }
  const std::uint8_t next = line[at + 1];
  int taken = 1;
  std::uint8_t out = byte;
  if (IsLeadByte(sys, byte) && next != 0) {
    e.send_trail = true;
  } else if (byte == '\\') {
    const int escaped = SendEscapeByte(next);
    if (next != 0 && escaped >= 0) {
      out = static_cast<std::uint8_t>(escaped);
      taken = 2;
    }
  }
  e.send_position = static_cast<std::uint8_t>(at + taken);
  SendCharacter(sys, out);
}

}  // namespace kvt
