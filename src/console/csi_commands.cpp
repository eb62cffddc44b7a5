#include "console/csi_commands.h"

#include <algorithm>
#include <array>

#include "console/screen.h"
#include "system/system.h"

namespace kvt {

namespace {

// More bytes than this between "[" and the final letter make a sequence
// with numeric parameters ignored.
constexpr int kMaxParameterBytes = 11;
constexpr int kMaxDigits = 2;

constexpr std::uint8_t kColourBits = 0xE0;
constexpr std::uint8_t kVerticalLine = 0x10;
constexpr std::uint8_t kUnderline = 0x08;
constexpr std::uint8_t kReverse = 0x04;
constexpr std::uint8_t kBlink = 0x02;
constexpr std::uint8_t kVisible = 0x01;

bool IsDigit(std::uint8_t byte) {
  return byte >= '0' && byte <= '9';
}

// Decimal parameters of at most two digits separated by ";". Returns false
// when the sequence is to be ignored. Parameters after the seventh have no
// slot and are dropped.
bool ParseParameters(CsiParameters& p, const std::uint8_t* bytes, int length) {
  p = CsiParameters{};
  if (length > kMaxParameterBytes) return false;
  for (int i = 0; i < length; ++i) {
    const std::uint8_t byte = bytes[i];
    if (byte == ';') {
      if (p.separators < 0xFF) ++p.separators;
      p.digits = 0;
    } else if (IsDigit(byte)) {
      if (p.digits == kMaxDigits) return false;
      ++p.digits;
      if (p.separators < kParameterSlots) {
        std::uint8_t& value = p.values[p.separators];
        value = static_cast<std::uint8_t>(value * 10 + (byte - '0'));
      }
    } else {
      return false;
    }
  }
  return true;
}

// The count of a movement, insertion or deletion: 0 means 1.
int Count(const CsiParameters& p) {
  return std::max<int>(p.values[0], 1);
}

void CursorPosition(System& sys, const CsiParameters& p) {
  const WindowRect& w = sys.console.active_window;
  const int row = std::max<int>(p.values[0], 1) - 1;
  const int column = std::max<int>(p.values[1], 1) - 1;
  SetCursor(sys, std::clamp(row, int{w.top}, int{w.bottom}),
            std::clamp(column, int{w.left}, int{w.right}));
}

// Moves the cursor by rows and columns, stopping at the window's edges.
void MoveCursor(System& sys, int rows, int columns) {
  const ConsoleState& con = sys.console;
  const WindowRect& w = con.active_window;
  SetCursor(sys, std::clamp(con.cursor.row + rows, int{w.top}, int{w.bottom}),
            std::clamp(con.cursor.column + columns, int{w.left}, int{w.right}));
}

// J and K take at most one digit: 0 (or none) to the end, 1 from the start,
// 2 all; 3 to 9 do nothing. Returns -1 for a malformed sequence.
int EraseMode(const std::uint8_t* bytes, int length) {
  if (length == 0) return 0;
  if (length == 1 && IsDigit(bytes[0])) return bytes[0] - '0';
  return -1;
}

void EraseInWindow(System& sys, int mode) {
  const ConsoleState& con = sys.console;
  const WindowRect& w = con.active_window;
  const int row = con.cursor.row;
  const int column = con.cursor.column;
  switch (mode) {
    case 0:
      EraseRect(sys, row, row, column, w.right);
      EraseRect(sys, row + 1, w.bottom, w.left, w.right);
      break;
    case 1:
      EraseRect(sys, w.top, row - 1, w.left, w.right);
      EraseRect(sys, row, row, w.left, column);
      break;
    case 2:
      ClearWindow(sys);
      break;
    default:
      break;
  }
}

void EraseInLine(System& sys, int mode) {
  const ConsoleState& con = sys.console;
  const WindowRect& w = con.active_window;
  const int row = con.cursor.row;
  switch (mode) {
    case 0:
      EraseRect(sys, row, row, con.cursor.column, w.right);
      break;
    case 1:
      EraseRect(sys, row, row, w.left, con.cursor.column);
      break;
    case 2:
      EraseRect(sys, row, row, w.left, w.right);
      break;
    default:
      break;
  }
}

// Scrolls the part of the window from the cursor row down, count times,
// inside a window whose top is the cursor row; the active window is put
// back and the cursor goes to the left margin of its row. A cursor outside
// the window's rows scrolls nothing.
void ScrollFromCursorRow(System& sys, int count, bool up) {
  ConsoleState& con = sys.console;
  const WindowRect saved = con.active_window;
  const int row = con.cursor.row;
  if (row >= saved.top && row <= saved.bottom) {
    con.active_window.top = static_cast<std::uint8_t>(row);
    // Past the height of the window every further scroll blanks nothing new.
    const int times = std::min(count, saved.bottom - row + 1);
    for (int i = 0; i < times; ++i) {
      if (up) {
        ScrollWindowUp(sys);
      } else {
        ScrollWindowDown(sys);
      }
    }
    con.active_window = saved;
  }
  SetCursor(sys, row, saved.left);
}

void InsertLines(System& sys, const CsiParameters& p) {
  ScrollFromCursorRow(sys, Count(p), false);
}

void DeleteLines(System& sys, const CsiParameters& p) {
  if (sys.console.cursor.row == sys.console.active_window.bottom) return;
  ScrollFromCursorRow(sys, Count(p), true);
}

void SaveCursor(System& sys) {
  ConsoleState& con = sys.console;
  con.saved_cursor = SavedCursorRecord{con.cursor.row, con.cursor.column, con.current_attribute};
}

void RestoreCursor(System& sys) {
  ConsoleState& con = sys.console;
  SetCursor(sys, con.saved_cursor.row, con.saved_cursor.column);
  con.current_attribute = con.saved_cursor.attribute;
}

// ESC [ > 5 l shows the cursor, ESC [ > 5 h hides it; every other mode is
// accepted and ignored.
void SetCursorMode(System& sys, bool hide, const std::uint8_t* bytes, int length) {
  if (length < 2 || bytes[0] != '>' || bytes[1] != '5') return;
  if (hide) {
    HideCursor(sys);
  } else {
    ShowCursor(sys);
  }
}

// An ANSI colour digit (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta,
// 6 cyan, 7 white, 8 black, 9 red) as the colour bits of a colour code.
std::uint8_t AnsiColourBits(int digit) {
  int doubled = digit * 2;
  doubled = (doubled & 0x07) | ((doubled >> 3) & 1);
  return static_cast<std::uint8_t>((doubled & 0x07) << 5);
}

// PC-98 colour numbers 17 to 23: red, blue, magenta, green, yellow, cyan,
// white. Bits 0 and 1 of the number swapped give green, red, blue.
std::uint8_t Pc98ColourBits(int number) {
  const int low = number & 0x07;
  const int swapped = (low & 0x04) | ((low & 1) << 1) | ((low >> 1) & 1);
  return static_cast<std::uint8_t>(swapped << 5);
}

std::uint8_t WithColour(std::uint8_t code, std::uint8_t bits) {
  return static_cast<std::uint8_t>((code & ~kColourBits) | bits);
}

// Each colour sequence starts from the normal colour: nothing carries over
// from the sequence before.
void SetColours(System& sys, const CsiParameters& p) {
  std::uint8_t code = kNormalColourCode;
  const int count = std::min<int>(p.separators + 1, kParameterSlots);
  for (int i = 0; i < count; ++i) {
    const int value = p.values[i];
    if (value == 2) {
      code |= kVerticalLine;
    } else if (value == 4) {
      code |= kUnderline;
    } else if (value == 5) {
      code |= kBlink;
    } else if (value == 7) {
      code |= kReverse;
    } else if (value == 8 || value == 16) {
      code &= static_cast<std::uint8_t>(~kVisible);
    } else if (value >= 17 && value <= 23) {
      code = WithColour(code, Pc98ColourBits(value));
    } else if (value >= 24 && value <= 39) {
      code = WithColour(code, AnsiColourBits(value % 10));
    } else if (value >= 40) {
      code = WithColour(code | kReverse, AnsiColourBits(value % 10));
    }
  }
  sys.console.current_attribute = ColourAttribute(sys, code);
}

// Sequences with numeric parameters: the parameters are read into the
// console's record first, and a malformed sequence does nothing more.
template <void (*Run)(System&, const CsiParameters&)>
void WithParameters(System& sys, const std::uint8_t* bytes, int length) {
  CsiParameters& p = sys.console.parameters;
  if (ParseParameters(p, bytes, length)) Run(sys, p);
}

void CursorUp(System& sys, const CsiParameters& p) {
  MoveCursor(sys, -Count(p), 0);
}

void CursorDown(System& sys, const CsiParameters& p) {
  MoveCursor(sys, Count(p), 0);
}

void CursorForward(System& sys, const CsiParameters& p) {
  MoveCursor(sys, 0, Count(p));
}

void CursorBackward(System& sys, const CsiParameters& p) {
  MoveCursor(sys, 0, -Count(p));
}

void EraseInWindowSequence(System& sys, const std::uint8_t* bytes, int length) {
  const int mode = EraseMode(bytes, length);
  if (mode >= 0) EraseInWindow(sys, mode);
}

void EraseInLineSequence(System& sys, const std::uint8_t* bytes, int length) {
  const int mode = EraseMode(bytes, length);
  if (mode >= 0) EraseInLine(sys, mode);
}

// Save and restore take no parameters at all.
void SaveCursorSequence(System& sys, const std::uint8_t* /*bytes*/, int length) {
  if (length == 0) SaveCursor(sys);
}

void RestoreCursorSequence(System& sys, const std::uint8_t* /*bytes*/, int length) {
  if (length == 0) RestoreCursor(sys);
}

void ResetModeSequence(System& sys, const std::uint8_t* bytes, int length) {
  SetCursorMode(sys, false, bytes, length);
}

void SetModeSequence(System& sys, const std::uint8_t* bytes, int length) {
  SetCursorMode(sys, true, bytes, length);
}

struct CsiRow {
  std::uint8_t final_byte;
  CsiHandler handler;
};

// Every sequence the console knows, by its final byte.
constexpr CsiRow kCsiRows[] = {
    // ESC [ row ; column H and f: cursor position in absolute coordinates.
    {.final_byte = 'H', .handler = WithParameters<CursorPosition>},
    {.final_byte = 'f', .handler = WithParameters<CursorPosition>},
    // ESC [ n A, B, C, D: the cursor up, down, right and left.
    {.final_byte = 'A', .handler = WithParameters<CursorUp>},
    {.final_byte = 'B', .handler = WithParameters<CursorDown>},
    {.final_byte = 'C', .handler = WithParameters<CursorForward>},
    {.final_byte = 'D', .handler = WithParameters<CursorBackward>},
    // ESC [ mode J and K: erase in the window and in the line.
    {.final_byte = 'J', .handler = EraseInWindowSequence},
    {.final_byte = 'K', .handler = EraseInLineSequence},
    // ESC [ n L and M: insert and delete lines at the cursor row.
    {.final_byte = 'L', .handler = WithParameters<InsertLines>},
    {.final_byte = 'M', .handler = WithParameters<DeleteLines>},
    // ESC [ s and u: save and restore the cursor and the attribute.
    {.final_byte = 's', .handler = SaveCursorSequence},
    {.final_byte = 'u', .handler = RestoreCursorSequence},
    // ESC [ > 5 l and h: show and hide the cursor.
    {.final_byte = 'l', .handler = ResetModeSequence},
    {.final_byte = 'h', .handler = SetModeSequence},
    // ESC [ n ; ... m: the colour and the attributes.
    {.final_byte = 'm', .handler = WithParameters<SetColours>},
};

constexpr std::array<CsiHandler, 256> MakeHandlers() {
  std::array<CsiHandler, 256> handlers{};
  for (const CsiRow& row : kCsiRows) {
    // Stops the build when a final byte is listed twice.
    if (handlers[row.final_byte] != nullptr) throw "a final byte has two handlers";
    handlers[row.final_byte] = row.handler;
  }
  return handlers;
}

constexpr std::array<CsiHandler, 256> kHandlers = MakeHandlers();

}  // namespace

CsiHandler FindCsiHandler(std::uint8_t final_byte) {
  return kHandlers[final_byte];
}

}  // namespace kvt
