#include "script/operands.h"

#include "core/system.h"

namespace kvt {

std::uint8_t CurrentByte(const System& sys) {
  return sys.script.image.buffer[sys.script.parse_position];
}

std::uint8_t NextByte(System& sys) {
  ++sys.script.parse_position;
  return CurrentByte(sys);
}

std::optional<std::uint16_t> ParseNumber(System& sys, bool messages, NumberEnd end) {
  (void)sys;
  (void)messages;
  (void)end;
  return std::nullopt;
}

bool ParseName(System& sys) {
  (void)sys;
  return false;
}

std::optional<Declaration> FindDeclaration(System& sys, DeclarationKind kind) {
  (void)sys;
  (void)kind;
  return std::nullopt;
}

std::optional<int> ParseRegister(System& sys, DeclarationKind kind) {
  if (!ParseName(sys)) return std::nullopt;
  const std::optional<Declaration> d = FindDeclaration(sys, kind);
  if (!d) return std::nullopt;
  return d->register_number;
}

std::optional<int> ParseText(System& sys, TextForm form, NumberEnd end) {
  (void)sys;
  (void)form;
  (void)end;
  return std::nullopt;
}

std::optional<std::uint16_t> ParseValue(System& sys) {
  (void)sys;
  return std::nullopt;
}

std::uint16_t& MRegister(System& sys, int register_number) {
  return sys.script.registers.m[register_number - 1];
}

std::uint8_t* WmRegister(System& sys, int register_number) {
  return sys.script.registers.wm[register_number - 1].data();
}

}  // namespace kvt
