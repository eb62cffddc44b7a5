#include "tools/twelve_line_editor.h"

#include "console/line_input.h"
#include "console/screen.h"
#include "platform/control_codes.h"
#include "platform/strings.h"
#include "serial/line_text.h"
#include "system/system.h"
#include "tools/ed12_save.h"
#include "tools/send_escapes.h"
#include "widgets/choice_list.h"
#include "widgets/dialog_window.h"
#include "widgets/screen_save.h"

namespace kvt {

namespace {

constexpr WindowShape kEditorShape{1, 1, 14, 60};
constexpr std::uint8_t kEditorFrameColour = 12;  // black on blue
constexpr char kEditorTitle[] = " Send character editor";

// The line being edited: its row in bright cyan, the text in colour 54
// (the same bright cyan), the block cursor black on blue.
constexpr std::uint8_t kEditRowColourCode = 0xA9;
constexpr std::uint8_t kEditTextColour = 54;
constexpr std::uint8_t kEditCursorColourCode = 0x25;
// The field holds 57 bytes: one less than a line read from "ED12" may hold.
constexpr int kEditFieldSize = kSendLineText;

// The letters the list answers with after the hot-key prefix.
constexpr std::uint8_t kSendWithCrKey = 'O';     // F8
constexpr std::uint8_t kSendWithoutCrKey = 'K';  // F9
constexpr std::uint8_t kSendAllKey = 'M';        // F7
constexpr std::uint8_t kSaveKey = 'L';           // F6

enum class Next : std::uint8_t { kList, kClose };

// The screen row of a line (1 to 12) and the inner columns of the window,
// counted from 0.
int LineRow(int line) {
  return kEditorShape.top + line - 1;
}
constexpr int kInnerLeft = kEditorShape.left;
constexpr int kInnerRight = kEditorShape.right - 2;

std::array<std::uint8_t, kSendLineSize>& Line(System& sys, int line) {
  return sys.editors.send_lines[static_cast<std::size_t>(line - 1)];
}

std::uint8_t Wrapped(int line) {
  if (line < 1) return kSendLineCount;
  if (line > kSendLineCount) return 1;
  return static_cast<std::uint8_t>(line);
}

// The list over the twelve lines with the bar on the current line. Returns
// ESC, or 0 with the results of the list set.
std::uint8_t RunList(System& sys) {
  EditorState& e = sys.editors;
  SetWindow(sys, kEditorShape, kEditorFrameColour, kEditorTitle);
  SetChoiceItems(sys, {.items = reinterpret_cast<const char*>(e.send_lines.data()),
                       .stride = kSendLineSize,
                       .count = kSendLineCount,
                       .current = e.current_line});
  ResetChoice(sys);
  const std::uint8_t end = ChoiceList(sys);
  e.current_line = sys.dialog.results.highlighted;
  return end;
}

// Edits the current line in place, starting with the key that opened the
// edit, until an ending key.
Next EditLine(System& sys, std::uint8_t key) {
  EditorState& e = sys.editors;
  const int row = LineRow(e.current_line);
  FillRect(sys, row, row, kInnerLeft, kInnerRight, FillMode::kAttributes,
           ColourAttribute(sys, kEditRowColourCode));
  SetColourNumber(sys, kEditTextColour, 1);
  SetCursor(sys, row, kInnerLeft);
  LineInputSettings settings;
  settings.mode = LineInputMode::kGivenThenEdit;
  settings.given_key = key;
  settings.ending_keys = {kEsc, kCursorUp, kCursorDown, kCr};
  settings.highlight = true;
  settings.normal_colour = kEditRowColourCode;
  settings.highlight_colour = kEditCursorColourCode;
  const LineInputResult r =
      LineInput(sys, settings, Line(sys, e.current_line).data(), 0, kEditFieldSize, true, false);
  switch (r.last_key) {
    case kCursorUp:
      e.current_line = Wrapped(e.current_line - 1);
      return Next::kList;
    case kCursorDown:
      e.current_line = Wrapped(e.current_line + 1);
      return Next::kList;
    case kCr:
      SendStoredLine(sys, Line(sys, e.current_line), true);
      return Next::kClose;
    default:
      return Next::kClose;
  }
}

// A function key the list ended with.
Next TakeFunctionKey(System& sys, std::uint8_t letter) {
  EditorState& e = sys.editors;
  switch (letter) {
    case kSendWithCrKey:
      SendStoredLine(sys, Line(sys, e.current_line), true);
      return Next::kClose;
    case kSendWithoutCrKey:
      SendStoredLine(sys, Line(sys, e.current_line), false);
      return Next::kClose;
    case kSendAllKey:
      for (const auto& line : e.send_lines) SendStoredLine(sys, line, true);
      return Next::kClose;
    case kSaveKey:
      SaveEd12(sys);
      return Next::kList;
    default:
      return Next::kList;
  }
}

// The keys that start editing the line: BS, Left, Home and every byte from
// 20h up (the lead byte of a double-byte character among them).
bool StartsEdit(std::uint8_t key) {
  return key >= 0x20 || key == kBs || key == kCursorLeft || key == kSub;
}

Next TakeListEnd(System& sys) {
  const ChoiceResults& r = sys.dialog.results;
  if (r.chosen_by_enter) {
    SendStoredLine(sys, Line(sys, sys.editors.current_line), true);
    return Next::kClose;
  }
  if (r.by_hot_key) return TakeFunctionKey(sys, r.typed_key);
  if (StartsEdit(r.typed_key)) return EditLine(sys, r.typed_key);
  return Next::kList;
}

}  // namespace

void SendStoredLine(System& sys, const std::array<std::uint8_t, kSendLineSize>& line,
                    bool with_cr) {
  for (int i = 0; i < kSendLineSize && line[i] != 0; ++i) {
    // The second byte of a double-byte character may be a backslash
    // (表 is 95h 5Ch): it goes out with its lead byte and starts no escape.
    if (IsLeadByte(sys, line[i]) && i + 1 < kSendLineSize && line[i + 1] != 0) {
      SendTextByte(sys, line[i]);
      SendTextByte(sys, line[++i]);
      continue;
    }
    if (line[i] != '\\') {
      SendTextByte(sys, line[i]);
      continue;
    }
    const std::uint8_t next = i + 1 < kSendLineSize ? line[i + 1] : 0;
    if (next == 0) break;
    const int escaped = SendEscapeByte(next);
    if (escaped < 0) {
      // The character after it is no escape: both go out as they are.
      SendTextByte(sys, '\\');
      continue;
    }
    SendTextByte(sys, static_cast<std::uint8_t>(escaped));
    ++i;
  }
  if (with_cr) SendTextByte(sys, kCr);
}

void TwelveLineEditor(System& sys) {
  SaveScreen(sys);
  // The block cursor of the edited line shows where typing goes; the
  // terminal's own cursor stays out of the window.
  HideCursor(sys);
  while (RunList(sys) != kEsc && TakeListEnd(sys) == Next::kList) {
  }
  RestoreScreen(sys);
}

}  // namespace kvt
