// The operand of the commands whose whole setting is one text of fields
// separated by "-" (WINDDSP, KVMENU): written in the operand itself, or
// "$" and the name of a WM register holding it. The written form is read
// whole by the parse step; the register's text only when the command runs,
// so the check pass reads only the register's name.
#pragma once

#include <cstdint>
#include <optional>

#include "script/operands.h"
#include "system/system.h"

namespace kvt {

struct SpelledOperand {
  int reg = 0;  // 0: the operand holds the text
};

// The text of a written operand: the bytes after the command number.
inline const std::uint8_t* OperandText(const System& sys) {
  return &sys.script.image.buffer[sys.script.parse_position + 1];
}

// Valid tells whether a text is a setting the command takes.
template <bool (*Valid)(const std::uint8_t* text)>
std::optional<SpelledOperand> ParseSpelledOperand(System& sys) {
  if (CurrentByte(sys) == 0) return std::nullopt;
  if (PeekByte(sys) == '$') {
    NextByte(sys);
    const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kWmem);
    if (!reg || CurrentByte(sys) != 0) return std::nullopt;
    return SpelledOperand{*reg};
  }
  if (!Valid(OperandText(sys))) return std::nullopt;
  return SpelledOperand{0};
}

// The text the operand names, as the command runs.
inline const std::uint8_t* SpelledText(System& sys, const SpelledOperand& source) {
  return source.reg != 0 ? WmRegister(sys, source.reg) : OperandText(sys);
}

// A field of one or two decimal digits at text[at] ended by the byte end:
// its value, with at moved past the end byte. None when it has no digit,
// more than two or another end.
std::optional<int> ReadShortField(const std::uint8_t* text, int& at, std::uint8_t end);

}  // namespace kvt
