#include "tools/backlog_viewer.h"

#include <algorithm>

#include "console/beep.h"
#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "console/terminal_output.h"
#include "console/wait_key.h"
#include "console/windows.h"
#include "platform/timers.h"
#include "serial/line_text.h"
#include "system/system.h"
#include "tools/backlog.h"
#include "tools/file_name_check.h"
#include "widgets/dialog_window.h"

namespace kvt {

namespace {

// The lines on rows 0 to 22, the status line on row 23.
constexpr std::uint8_t kLinesWindow = 4;
constexpr std::uint8_t kStatusWindow = 8;
constexpr int kLastRow = kViewerRows - 1;
constexpr int kStatusRow = kViewerRows;
constexpr int kLastColumn = kScreenColumns - 1;

constexpr std::uint8_t kLinesColour = 70;   // bright white
constexpr std::uint8_t kStatusColour = 50;  // bright cyan
constexpr std::uint8_t kFieldColour = 60;   // bright yellow
constexpr std::uint8_t kFieldCursor = 0xC1;
constexpr std::uint8_t kFieldCursorHighlight = 0x25;

// A page move is this many single moves.
constexpr int kPageMoves = 21;
// How long "Discontinued" stays: about a second.
constexpr int kDiscontinuedTicks = 20;

// The letters the function keys bring after the hot-key prefix.
constexpr std::uint8_t kMarkLetter = 'L';       // F6
constexpr std::uint8_t kSaveLetter = 'M';       // F7
constexpr std::uint8_t kFirstPageLetter = 'O';  // F8
constexpr std::uint8_t kOldestLetter = 'K';     // F9
constexpr std::uint8_t kFromMarkLetter = 'N';   // F10

const std::uint8_t kStatusText[] = "Selection of transmitted line = [RET]";
const std::uint8_t kFileNameText[] = "File name:";
const std::uint8_t kDiscontinued[] = "Discontinued";

BacklogViewerState& Viewer(System& sys) {
  return sys.backlog_viewer;
}

// The held line's text at the row, as plain cells: an escape sequence the
// store kept is text here.
void DrawLine(System& sys, int row, std::uint16_t line) {
  SetCursor(sys, row, 0);
  PrintCounted(sys, &sys.backlog.store[line], 0, kBacklogLineSize);
}

void PaintRow(System& sys, int row, std::uint8_t attribute) {
  FillRect(sys, row, row, 0, kLastColumn, FillMode::kAttributes, attribute);
}

// The highlight leaves the row it is on now (it may have scrolled there)
// for the selected line's row.
void MoveHighlight(System& sys, int from_row) {
  PaintRow(sys, from_row, kNormalAttribute);
  PaintRow(sys, Viewer(sys).highlighted_row, ColourAttribute(sys, kHighlightColourCode));
}

void DrawStatus(System& sys) {
  SelectWindow(sys, kStatusWindow);
  ClearWindow(sys);
  SetColourNumber(sys, kStatusColour, 1);
  PrintString(sys, kStatusText);
}

// Back to the lines after the status line was used for a field.
void ResumeLines(System& sys) {
  DrawStatus(sys);
  SelectWindow(sys, kLinesWindow);
  SetColourNumber(sys, kLinesColour, 1);
  HideCursor(sys);
}

// The newest line on the lowest row used and the lines before it above,
// as many as the window holds.
void DrawLastPage(System& sys) {
  const BacklogState& b = sys.backlog;
  BacklogViewerState& v = Viewer(sys);
  std::uint16_t line = b.current_line;
  DrawLine(sys, 0, line);
  int shown = 1;
  while (shown < kViewerRows && line != b.oldest_line) {
    ScrollWindowDown(sys);
    line = PreviousBacklogLine(line);
    DrawLine(sys, 0, line);
    ++shown;
  }
  v.first_page_top = line;
  v.selected_line = b.current_line;
  v.highlighted_row = static_cast<std::uint8_t>(shown - 1);
  PaintRow(sys, v.highlighted_row, ColourAttribute(sys, kHighlightColourCode));
}

// The line at the top and the lines after it down to the newest; the top
// one is selected.
void RedrawFrom(System& sys, std::uint16_t line) {
  BacklogViewerState& v = Viewer(sys);
  TerminalOutput(sys, kSub);
  v.selected_line = line;
  v.highlighted_row = 0;
  for (int row = 0;; ++row) {
    DrawLine(sys, row, line);
    if (line == sys.backlog.current_line || row == kLastRow) break;
    line = NextBacklogLine(line);
  }
  PaintRow(sys, 0, ColourAttribute(sys, kHighlightColourCode));
}

enum class Towards : std::uint8_t { kOlder, kNewer };

// One line older or newer: the highlight moves a row, or at the window's
// edge the lines scroll and the new one is drawn there. Returns false,
// after a beep, when the selection is already at that end of the backlog.
bool Move(System& sys, Towards towards) {
  BacklogViewerState& v = Viewer(sys);
  const bool older = towards == Towards::kOlder;
  const std::uint16_t end = older ? sys.backlog.oldest_line : sys.backlog.current_line;
  if (v.selected_line == end) {
    Beep(sys);
    return false;
  }
  v.selected_line = older ? PreviousBacklogLine(v.selected_line) : NextBacklogLine(v.selected_line);
  const int step = older ? -1 : 1;
  const int edge = older ? 0 : kLastRow;
  if (v.highlighted_row != edge) {
    v.highlighted_row = static_cast<std::uint8_t>(v.highlighted_row + step);
    MoveHighlight(sys, v.highlighted_row - step);
    return true;
  }
  // The scroll takes the highlighted row one row inwards with it.
  if (older) {
    ScrollWindowDown(sys);
  } else {
    ScrollWindowUp(sys);
  }
  DrawLine(sys, edge, v.selected_line);
  MoveHighlight(sys, edge - step);
  return true;
}

void PageMove(System& sys, Towards towards) {
  for (int i = 0; i < kPageMoves && Move(sys, towards); ++i) {
  }
}

LineInputSettings FieldSettings(std::uint8_t ending_key) {
  LineInputSettings settings;
  settings.ending_keys = {kEsc, ending_key, kEsc, kEsc};
  settings.highlight = true;
  settings.normal_colour = kFieldCursor;
  settings.highlight_colour = kFieldCursorHighlight;
  return settings;
}

// F7: a name typed on the status line, checked as a DOS name without
// wildcards, and the whole backlog written to it. ESC gives up.
void SaveToFile(System& sys) {
  BacklogViewerState& v = Viewer(sys);
  const LineInputSettings settings = FieldSettings(kEsc);
  SelectWindow(sys, kStatusWindow);
  ShowCursor(sys);
  for (;;) {
    ClearWindow(sys);
    SetColourNumber(sys, kStatusColour, 1);
    PrintString(sys, kFileNameText);
    SetColourNumber(sys, kFieldColour, 1);
    v.save_name.fill(0);
    const LineInputResult typed =
        LineInput(sys, settings, v.save_name.data(), 0, kFileNameBufferSize, true, false);
    if (typed.last_key == kEsc) break;
    const NameAnalysis name = AnalyseName(sys, v.save_name.data(), kFileNameBufferSize);
    if (!NameFitsDos(name) || name.has_wildcard) {
      Beep(sys);
      continue;
    }
    const bool saved = BacklogSave(sys, v.save_name.data());
    Beep(sys);
    if (!saved) {
      Beep(sys);
      ClearWindow(sys);
      PrintString(sys, kDiscontinued);
      WaitTicks(sys, kDiscontinuedTicks);
    }
    break;
  }
  ResumeLines(sys);
}

enum class AfterPick : std::uint8_t { kStay, kLeave };

// CR: the selected line edited on the status line. ESC gives up; CR or
// cursor down picks the edited text for the script, or else sends it with
// a CR, and CR then ends the viewer.
AfterPick PickLine(System& sys) {
  BacklogViewerState& v = Viewer(sys);
  const BacklogState& b = sys.backlog;
  const int length = BacklogLineLength(b, v.selected_line);
  v.edit_line.fill(0);
  std::copy_n(&b.store[v.selected_line], length, v.edit_line.begin());

  SelectWindow(sys, kStatusWindow);
  ClearWindow(sys);
  SetColourNumber(sys, kFieldColour, 1);
  ShowCursor(sys);
  const LineInputResult edited = LineInput(sys, FieldSettings(kCursorDown), v.edit_line.data(), 0,
                                           kBacklogLineSize, true, false);
  if (edited.last_key == kEsc) {
    ResumeLines(sys);
    return AfterPick::kStay;
  }
  if (v.pick_mode) {
    v.picked = true;
    return AfterPick::kLeave;
  }
  for (const std::uint8_t* text = v.edit_line.data(); *text != 0; ++text) SendTextByte(sys, *text);
  SendTextByte(sys, kCr);
  if (edited.last_key == kCr) return AfterPick::kLeave;
  ResumeLines(sys);
  return AfterPick::kStay;
}

// The function and page keys, by the letter after the hot-key prefix.
void FunctionKey(System& sys, std::uint8_t letter) {
  BacklogViewerState& v = Viewer(sys);
  switch (letter) {
    case kPageUpLetter:
      PageMove(sys, Towards::kOlder);
      break;
    case kPageDownLetter:
      PageMove(sys, Towards::kNewer);
      break;
    case kMarkLetter:
      Beep(sys);
      sys.backlog.backlog_mark = v.selected_line;
      break;
    case kFromMarkLetter:
      RedrawFrom(sys, sys.backlog.backlog_mark);
      break;
    case kOldestLetter:
      RedrawFrom(sys, sys.backlog.oldest_line);
      break;
    case kFirstPageLetter:
      RedrawFrom(sys, v.first_page_top);
      break;
    case kSaveLetter:
      SaveToFile(sys);
      break;
    default:
      break;
  }
}

void Open(System& sys) {
  ConsoleState& con = sys.console;
  HideCursor(sys);
  OpenWindow(sys, kLinesWindow, 0, kLastRow, 0, kLastColumn, true);
  OpenWindow(sys, kStatusWindow, kStatusRow, kStatusRow, 0, kLastColumn, true);
  con.escapes_off = true;
  con.no_wrap = true;
  DrawStatus(sys);
  SelectWindow(sys, kLinesWindow);
  SetColourNumber(sys, kLinesColour, 1);
  SetCursor(sys, 0, 0);
  DrawLastPage(sys);
}

void Close(System& sys, bool no_wrap_before) {
  ConsoleState& con = sys.console;
  con.escapes_off = false;
  con.no_wrap = no_wrap_before;
  CloseWindow(sys, kLinesWindow);
  CloseWindow(sys, kStatusWindow);
}

void RunViewer(System& sys) {
  const bool no_wrap_before = sys.console.no_wrap;
  Open(sys);
  for (bool open = true; open;) {
    const std::uint8_t key = WaitKey(sys);
    switch (key) {
      case kCursorUp:
        Move(sys, Towards::kOlder);
        break;
      case kCursorDown:
        Move(sys, Towards::kNewer);
        break;
      case kCr:
        open = PickLine(sys) == AfterPick::kStay;
        break;
      case kEsc:
        open = false;
        break;
      case kHotKeyPrefix:
        // F1 brings no letter; a key typed after it is a key of its own.
        if (!sys.console.hot_key_alone) FunctionKey(sys, ReadKey(sys));
        break;
      default:
        break;
    }
  }
  Close(sys, no_wrap_before);
}

}  // namespace

void BacklogViewer(System& sys) {
  Viewer(sys).pick_mode = false;
  RunViewer(sys);
}

std::optional<int> PickBacklogLine(System& sys) {
  BacklogViewerState& v = Viewer(sys);
  v.pick_mode = true;
  v.picked = false;
  RunViewer(sys);
  v.pick_mode = false;
  if (!v.picked) return std::nullopt;
  return static_cast<int>(std::find(v.edit_line.begin(), v.edit_line.end(), 0) -
                          v.edit_line.begin());
}

}  // namespace kvt
