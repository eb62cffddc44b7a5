// The operand of the commands whose whole setting is one text of fields
// separated by "-" (WINDDSP, KVMENU): written in the operand itself, or
// "$" and the name of a WM register holding it: a name operand whose
// written form runs to the end of the operand. The written form is
// checked whole by the parse step; the register's text only when the
// command runs, so the check pass reads only the register's name.
#pragma once

#include <cstdint>
#include <optional>

#include "script/operands.h"
#include "system/system.h"

namespace kvt {

using SpelledOperand = NameOperand;

// A text of any length, written to the end of the operand, ";" included.
inline constexpr NameForm kSpelledText{
    .end = 0, .register_allowed = true, .semicolon_in_name = true, .longest = kAnyNameLength};

// The text of a written operand: the bytes after the command number.
inline const std::uint8_t* OperandText(const System& sys) {
  return &sys.script.image.buffer[sys.script.parse_position + 1];
}

// Valid tells whether a text is a setting the command takes.
template <bool (*Valid)(const std::uint8_t* text)>
std::optional<SpelledOperand> ParseSpelledOperand(System& sys) {
  const std::optional<SpelledOperand> source = ParseNameOperand(sys, kSpelledText);
  if (!source || (source->reg == 0 && !Valid(NameBytes(sys, *source).data()))) {
    return std::nullopt;
  }
  return source;
}

// The text the operand names as the command runs, with its zero after it.
inline const std::uint8_t* SpelledText(const System& sys, const SpelledOperand& source) {
  return NameBytes(sys, source).data();
}

// A field of one or two decimal digits at text[at] ended by the byte end:
// its value, with at moved past the end byte. None when it has no digit,
// more than two or another end.
std::optional<int> ReadShortField(const std::uint8_t* text, int& at, std::uint8_t end);

}  // namespace kvt
