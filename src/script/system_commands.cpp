#include "script/system_commands.h"

#include <cstdint>
#include <optional>

#include "script/handler_contract.h"
#include "script/operands.h"
#include "system/system.h"
#include "tools/dos_shell.h"
#include "widgets/dialogs.h"

namespace kvt {

namespace {

// The command line the tail of EXE holds: 48 bytes with "/C " and the CR.
constexpr int kLongestCommand = 43;

// EXE's operand: the command line as written (or the WM register that
// holds it, read when the command runs) and the child mode of its letter.
struct ExeOperand {
  int reg = 0;  // 0: the command line is written in the program
  std::uint16_t origin = 0;
  std::uint8_t length = 0;
  std::uint8_t child_mode = kChildKeepLine;
  bool runs = true;  // false: the "$" form without its comma ends quietly
};

std::optional<std::uint8_t> ChildModeOf(std::uint8_t letter) {
  switch (letter) {
    case 'R':
      return kChildKeepLine;
    case 'r':
      return kChildReleaseLine;
    case 'W':
      return kChildKeepLineWait;
    case 'w':
      return kChildReleaseLineWait;
    default:
      return std::nullopt;
  }
}

// The letter after the comma, with nothing after it.
bool ParseLetter(System& sys, ExeOperand& operand) {
  const std::optional<std::uint8_t> mode = ChildModeOf(NextByte(sys));
  if (!mode || PeekByte(sys) != 0) return false;
  operand.child_mode = *mode;
  return true;
}

// "command,L" or "$WM,L" with L one of R, r, W, w. The literal command
// runs up to the first comma and may be empty.
std::optional<ExeOperand> ParseExe(System& sys) {
  ExeOperand operand;
  if (PeekByte(sys) == '$') {
    NextByte(sys);
    const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kWmem);
    if (!reg) return std::nullopt;
    operand.reg = *reg;
    if (CurrentByte(sys) != ',') {
      operand.runs = false;
      return operand;
    }
    if (!ParseLetter(sys, operand)) return std::nullopt;
    return operand;
  }
  operand.origin = static_cast<std::uint16_t>(sys.script.parse_position + 1);
  int length = 0;
  for (std::uint8_t b = NextByte(sys); b != ','; b = NextByte(sys)) {
    if (b == 0) return std::nullopt;
    ++length;
  }
  if (length > kLongestCommand) return std::nullopt;
  operand.length = static_cast<std::uint8_t>(length);
  if (!ParseLetter(sys, operand)) return std::nullopt;
  return operand;
}

Outcome RunExe(System& sys, const ExeOperand& operand) {
  if (!operand.runs) return StepDone();
  const std::uint8_t* text =
      operand.reg != 0 ? WmRegister(sys, operand.reg) : &sys.script.image.buffer[operand.origin];
  const int length = operand.reg != 0 ? WmTextLength(text) : operand.length;
  if (length > kLongestCommand) return StepDone();
  const CommandTail tail = length == 0
                               ? EmptyTail()
                               : CommandLineTail(std::span(text, static_cast<std::size_t>(length)));
  SaveScreen(sys);
  RunChild(sys, operand.child_mode, tail);
  return StepDone();
}

}  // namespace

constinit const CommandHandler kExeHandler = MakeHandler<ExeOperand, ParseExe, RunExe>();

}  // namespace kvt
