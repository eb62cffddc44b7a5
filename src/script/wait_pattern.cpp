/*
 * Parsing only records where a pattern lies, as a register number or a buffer offset; LoadPattern
 * later copies the bytes into the script's pattern buffer.
 */
#include "script/wait_pattern.h"

#include "script/operands.h"
#include "system/system.h"

namespace kvt {

std::optional<PatternSource> ParsePatternSource(System& sys) {
  if (PeekByte(sys) == '$') {
    NextByte(sys);
    const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kWmem);
    if (!reg) return std::nullopt;
    return PatternSource{.reg = *reg};
  }
  // Taken before the loop moves the parse position; an empty operand leaves it on the ending zero,
  // which loads as length 0.
  const auto at = static_cast<std::uint16_t>(sys.script.parse_position + 1);
  while (NextByte(sys) != 0) continue;
  return PatternSource{.literal_at = at};
}

int LoadPattern(System& sys, const PatternSource& source) {
  ScriptState& s = sys.script;
  const std::uint8_t* text =
      source.reg != 0 ? WmRegister(sys, source.reg) : &s.image.buffer[source.literal_at];
  std::uint8_t* pattern = s.pattern.data();
  int n = 0;
  while (text[n] != 0 && n < kScriptBufferSize - 1) {
    pattern[n] = text[n];
    ++n;
  }
  pattern[n] = 0;
  return n;
}

}  // namespace kvt
