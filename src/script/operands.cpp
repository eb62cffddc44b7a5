#include "script/operands.h"

#include <algorithm>

#include "system/system.h"

namespace kvt {

bool ParseName(System& sys) {
  ScriptState& s = sys.script;
  if (CurrentByte(sys) == 0) return false;
  // Taken before the loop moves the parse position, which ends on the byte after the name.
  const std::uint16_t origin = static_cast<std::uint16_t>(s.parse_position + 1);
  int n = 0;
  for (std::uint8_t b = NextByte(sys); b != 0 && b != ','; b = NextByte(sys)) {
    if (b == ';') {
      if ((OperandFlags(s.current_command) & kSemicolonEndsName) != 0) break;
      return false;
    }
    if (n == kScriptBufferSize - 1) return false;
    s.token[n++] = b;
  }
  s.token[n] = 0;
  s.token_origin = origin;
  return n != 0;
}

std::optional<int> MeasureName(const std::uint8_t* text, const NameForm& form) {
  int n = 0;
  for (std::uint8_t b = text[0]; b != 0 && b != form.end; b = text[++n]) {
    if (n == form.longest || (b == ';' && !form.semicolon_in_name)) return std::nullopt;
  }
  return n;
}

std::optional<NameOperand> ParseNameOperand(System& sys, const NameForm& form) {
  ScriptState& s = sys.script;
  if (CurrentByte(sys) == 0) return std::nullopt;
  NameOperand name{.longest = static_cast<std::uint16_t>(form.longest)};
  if (form.register_allowed && PeekByte(sys) == '$') {
    NextByte(sys);
    const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kWmem);
    if (!reg || (form.end == 0 && CurrentByte(sys) != 0)) return std::nullopt;
    name.reg = *reg;
    return name;
  }
  name.origin = static_cast<std::uint16_t>(s.parse_position + 1);
  const std::optional<int> length = MeasureName(&s.image.buffer[name.origin], form);
  if (!length || *length == 0) return std::nullopt;
  name.length = static_cast<std::uint16_t>(*length);
  s.parse_position = static_cast<std::uint16_t>(name.origin + name.length);
  return name;
}

std::span<const std::uint8_t> NameBytes(const System& sys, const NameOperand& name) {
  if (name.reg == 0) return {&sys.script.image.buffer[name.origin], name.length};
  const std::uint8_t* text = sys.script.registers.wm[name.reg - 1].data();
  return {text, static_cast<std::size_t>(WmTextLength(text))};
}

std::optional<int> TakeName(const System& sys, const NameOperand& name,
                            std::span<std::uint8_t> out) {
  const std::span<const std::uint8_t> bytes = NameBytes(sys, name);
  if (bytes.empty() || bytes.size() > name.longest || bytes.size() >= out.size()) {
    return std::nullopt;
  }
  std::copy(bytes.begin(), bytes.end(), out.begin());
  out[bytes.size()] = 0;
  return static_cast<int>(bytes.size());
}

bool TakeName(const System& sys, const NameOperand& name, CurrentFileName& record) {
  const std::optional<int> length = TakeName(sys, name, record.name);
  if (!length) return false;
  record.length = static_cast<std::uint8_t>(*length);
  return true;
}

std::optional<int> ParseRegister(System& sys, DeclarationKind kind) {
  if (!ParseName(sys)) return std::nullopt;
  const std::optional<Declaration> d = FindDeclaration(sys, kind);
  if (!d) return std::nullopt;
  return d->register_number;
}

std::optional<int> ParseText(System& sys, TextForm form, NumberEnd end) {
  ScriptState& s = sys.script;
  if (CurrentByte(sys) == 0) return std::nullopt;
  std::uint8_t b = NextByte(sys);
  if (form == TextForm::kSingleQuotes) {
    if (b != '\'') return std::nullopt;
    b = NextByte(sys);
  }
  int n = 0;
  // The quote test sees only raw bytes, so an escaped quote, "#39_", is stored as text and does
  // not end it. In "#65_B" the number's reader stops on "B", and the buffer gets "AB".
  while (b != 0 && !(form == TextForm::kSingleQuotes && b == '\'')) {
    std::uint8_t byte = b;
    if (b == '#') {
      const std::optional<std::uint16_t> value = ParseNumber(sys, true, end);
      if (!value || *value > 0xFF) return std::nullopt;
      byte = static_cast<std::uint8_t>(*value);
      // The number's reader left the parse position on the next text byte.
      b = CurrentByte(sys);
    } else {
      b = NextByte(sys);
    }
    if (n == kScriptBufferSize - 1) return std::nullopt;
    s.text_work[n++] = byte;
  }
  s.text_work[n] = 0;
  return n;
}

std::optional<std::uint16_t> ParseValue(System& sys) {
  if (CurrentByte(sys) == 0) return std::nullopt;
  // Peeking leaves the parse position in place, because ParseRegister must itself step onto the
  // first byte of a name.
  if (PeekByte(sys) == '#') {
    NextByte(sys);
    return ParseNumber(sys, true, NumberEnd::kSeparators);
  }
  const std::optional<int> r = ParseRegister(sys, DeclarationKind::kMem);
  if (!r) return std::nullopt;
  return MRegister(sys, *r);
}

// The number must be at least 1, as register 1 is m[0].
std::uint16_t& MRegister(System& sys, int register_number) {
  return sys.script.registers.m[register_number - 1];
}

std::uint8_t* WmRegister(System& sys, int register_number) {
  return sys.script.registers.wm[register_number - 1].data();
}

int WmTextLength(const std::uint8_t* text) {
  int n = 0;
  while (n < kScriptBufferSize - 1 && text[n] != 0) ++n;
  return n;
}

}  // namespace kvt
