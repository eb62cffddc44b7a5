#include "script/screen_commands.h"

#include <algorithm>

#include "console/screen.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "system/system.h"

namespace kvt {

namespace {

// LOCATE: the screen position asked for, counted from 1.
struct Position {
  int row = 0;
  int column = 0;
};

std::optional<Position> ParsePosition(System& sys) {
  const std::optional<std::uint16_t> row = ParseValue(sys);
  if (!row || CurrentByte(sys) != ';') return std::nullopt;
  const std::optional<std::uint16_t> column = ParseValue(sys);
  if (!column) return std::nullopt;
  return Position{*row, *column};
}

// A position outside the current window lands on its nearest edge.
Outcome RunLocate(System& sys, const Position& at) {
  const WindowRect& w = sys.console.active_window;
  const int row = std::clamp(at.row - 1, static_cast<int>(w.top), static_cast<int>(w.bottom));
  const int column = std::clamp(at.column - 1, static_cast<int>(w.left), static_cast<int>(w.right));
  SetCursor(sys, row, column);
  return StepDone();
}

// COLOR: one of the eight colours.
struct TextColour {
  std::uint8_t colour = 0;
};

constexpr int kColourCount = 8;

// "#" and a digit (whatever follows the digit is not looked at), or an M
// register whose low byte is the colour. A register's value is known only
// when the command runs: the check pass holds only a written digit to the
// range.
std::optional<TextColour> ParseTextColour(System& sys) {
  if (CurrentByte(sys) == 0) return std::nullopt;
  int colour = 0;
  if (PeekByte(sys) == '#') {
    NextByte(sys);
    const std::uint8_t digit = PeekByte(sys);
    if (digit < '0' || digit > '9') return std::nullopt;
    colour = digit - '0';
  } else {
    const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kMem);
    if (!reg) return std::nullopt;
    if (sys.script.check_mode != 0) return TextColour{};
    colour = MRegister(sys, *reg) & 0xFF;
  }
  if (colour >= kColourCount) return std::nullopt;
  return TextColour{static_cast<std::uint8_t>(colour)};
}

// The bright colour on black.
Outcome RunColor(System& sys, const TextColour& chosen) {
  SetColourNumber(sys, static_cast<std::uint8_t>(chosen.colour * 10), 1);
  return StepDone();
}

Outcome RunCls(System& sys, const NoOperand&) {
  ClearWindow(sys);
  return StepDone();
}

}  // namespace

constinit const CommandHandler kClsHandler = MakeHandler<NoOperand, ParseNoOperand, RunCls>();
constinit const CommandHandler kLocateHandler = MakeHandler<Position, ParsePosition, RunLocate>();
constinit const CommandHandler kColorHandler = MakeHandler<TextColour, ParseTextColour, RunColor>();

}  // namespace kvt
