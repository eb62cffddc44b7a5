#include "script/system_commands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "script/handler_contract.h"
#include "script/interrupt_services.h"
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

// The longest menu password.
constexpr int kLongestPassword = 8;

// PWSET's text, which becomes the menu password; length 0 removes it.
struct PwsetOperand {
  std::uint8_t length = 0;
  std::array<std::uint8_t, kLongestPassword> text{};
};

std::optional<PwsetOperand> ParsePwset(System& sys) {
  const std::optional<int> length = ParseText(sys, TextForm::kRest, NumberEnd::kSeparators);
  if (!length || *length > kLongestPassword) return std::nullopt;
  PwsetOperand operand;
  operand.length = static_cast<std::uint8_t>(*length);
  std::copy_n(sys.script.text_work.begin(), *length, operand.text.begin());
  return operand;
}

Outcome RunPwset(System& sys, const PwsetOperand& operand) {
  MenuState& m = sys.menu;
  // No byte of an earlier, longer password stays behind the new one.
  m.menu_password.fill(0);
  std::copy_n(operand.text.begin(), operand.length, m.menu_password.begin());
  m.menu_password_length = operand.length;
  return StepDone();
}

// INT's operand: the interrupt of its letter and the M registers that give
// and take AX, BX, CX and DX, then the one that takes the carry flag.
constexpr int kIntRegisters = 5;
struct IntOperand {
  SoftwareInterrupt number = SoftwareInterrupt::kDos;
  std::array<int, kIntRegisters> regs{};
};

std::optional<SoftwareInterrupt> InterruptOfLetter(std::uint8_t letter) {
  switch (letter) {
    case 'A':
      return SoftwareInterrupt::kDos;
    case 'B':
      return SoftwareInterrupt::kBiosSystem;
    default:
      return std::nullopt;
  }
}

// "A,AX,BX,CX,DX,C" or the same with "B"; nothing may follow the fifth name.
std::optional<IntOperand> ParseInt(System& sys) {
  IntOperand operand;
  const std::optional<SoftwareInterrupt> number = InterruptOfLetter(NextByte(sys));
  if (!number || NextByte(sys) != ',') return std::nullopt;
  operand.number = *number;
  for (int i = 0; i < kIntRegisters; ++i) {
    if (i > 0 && CurrentByte(sys) != ',') return std::nullopt;
    const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kMem);
    if (!reg) return std::nullopt;
    operand.regs[static_cast<std::size_t>(i)] = *reg;
  }
  if (CurrentByte(sys) != 0) return std::nullopt;
  return operand;
}

Outcome RunInt(System& sys, const IntOperand& operand) {
  const auto reg = [&](int i) -> std::uint16_t& {
    return MRegister(sys, operand.regs[static_cast<std::size_t>(i)]);
  };
  CpuRegisters cpu{.ax = reg(0), .bx = reg(1), .cx = reg(2), .dx = reg(3)};
  CallInterrupt(sys, operand.number, cpu);
  reg(0) = cpu.ax;
  reg(1) = cpu.bx;
  reg(2) = cpu.cx;
  reg(3) = cpu.dx;
  reg(4) = cpu.carry ? 1 : 0;
  return StepDone();
}

// What a port access moves: the low byte of the value or register, its
// high byte, or the whole word. The machine's ports are eight bits wide,
// so a word goes as a PC bus splits it: the low byte at the port, the high
// byte at the port after it.
enum class PortWidth : std::uint8_t { kLow, kHigh, kWord };

// Nothing, or "," and one of L, H and A with nothing after it.
std::optional<PortWidth> ParsePortWidth(System& sys) {
  if (CurrentByte(sys) == 0) return PortWidth::kLow;
  if (CurrentByte(sys) != ',') return std::nullopt;
  const std::uint8_t letter = NextByte(sys);
  if (PeekByte(sys) != 0) return std::nullopt;
  switch (letter) {
    case 'L':
      return PortWidth::kLow;
    case 'H':
      return PortWidth::kHigh;
    case 'A':
      return PortWidth::kWord;
    default:
      return std::nullopt;
  }
}

// The port a word's high byte goes to; after FFFFh the address wraps to 0.
std::uint16_t NextPort(std::uint16_t port) {
  return static_cast<std::uint16_t>(port + 1);
}

// "port;value" or "port,value", then the width.
struct OutptOperand {
  std::uint16_t port = 0;
  std::uint16_t value = 0;
  PortWidth width = PortWidth::kLow;
};

std::optional<OutptOperand> ParseOutpt(System& sys) {
  const std::optional<std::uint16_t> port = ParseValue(sys);
  if (!port || (CurrentByte(sys) != ';' && CurrentByte(sys) != ',')) return std::nullopt;
  const std::optional<std::uint16_t> value = ParseValue(sys);
  if (!value) return std::nullopt;
  const std::optional<PortWidth> width = ParsePortWidth(sys);
  if (!width) return std::nullopt;
  return OutptOperand{*port, *value, *width};
}

Outcome RunOutpt(System& sys, const OutptOperand& operand) {
  host::Machine& machine = sys.host.machine;
  const auto low = static_cast<std::uint8_t>(operand.value & 0xFF);
  const auto high = static_cast<std::uint8_t>(operand.value >> 8);
  switch (operand.width) {
    case PortWidth::kLow:
      machine.Out(operand.port, low);
      break;
    case PortWidth::kHigh:
      machine.Out(operand.port, high);
      break;
    case PortWidth::kWord:
      machine.Out(operand.port, low);
      machine.Out(NextPort(operand.port), high);
      break;
  }
  return StepDone();
}

// "port,M", then the width.
struct InptOperand {
  std::uint16_t port = 0;
  int reg = 0;
  PortWidth width = PortWidth::kLow;
};

std::optional<InptOperand> ParseInpt(System& sys) {
  const std::optional<std::uint16_t> port = ParseValue(sys);
  if (!port || CurrentByte(sys) != ',') return std::nullopt;
  const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kMem);
  if (!reg) return std::nullopt;
  const std::optional<PortWidth> width = ParsePortWidth(sys);
  if (!width) return std::nullopt;
  return InptOperand{*port, *reg, *width};
}

Outcome RunInpt(System& sys, const InptOperand& operand) {
  host::Machine& machine = sys.host.machine;
  std::uint16_t& reg = MRegister(sys, operand.reg);
  switch (operand.width) {
    case PortWidth::kLow:
      reg = static_cast<std::uint16_t>((reg & 0xFF00) | machine.In(operand.port));
      break;
    case PortWidth::kHigh:
      reg = static_cast<std::uint16_t>(machine.In(operand.port) << 8 | (reg & 0x00FF));
      break;
    case PortWidth::kWord: {
      const std::uint8_t low = machine.In(operand.port);
      const std::uint8_t high = machine.In(NextPort(operand.port));
      reg = static_cast<std::uint16_t>(high << 8 | low);
      break;
    }
  }
  return StepDone();
}

}  // namespace

constinit const CommandHandler kExeHandler = MakeHandler<ExeOperand, ParseExe, RunExe>();
constinit const CommandHandler kPwsetHandler = MakeHandler<PwsetOperand, ParsePwset, RunPwset>();
constinit const CommandHandler kIntHandler = MakeHandler<IntOperand, ParseInt, RunInt>();
constinit const CommandHandler kOutptHandler = MakeHandler<OutptOperand, ParseOutpt, RunOutpt>();
constinit const CommandHandler kInptHandler = MakeHandler<InptOperand, ParseInpt, RunInpt>();

}  // namespace kvt
