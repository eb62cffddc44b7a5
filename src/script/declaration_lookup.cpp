// Finding the LABEL, MEM, WMEM and TIMEM line that declares a name. The
// first declaration in file order wins. A program looks the same names up
// at the same places over and over, so each look-up of a name read from
// the program is remembered by where the name stands, and trusted again
// only while the image is unchanged and the declaration still carries the
// name asked for.
#include <cstdint>
#include <optional>

#include "platform/strings.h"
#include "script/operands.h"
#include "script/script_messages.h"
#include "system/system.h"

namespace kvt {

namespace {

int TokenLength(const ScriptState& s) {
  int n = 0;
  while (n < kScriptBufferSize - 1 && s.token[n] != 0) ++n;
  return n;
}

constexpr int RegisterLimit(DeclarationKind kind) {
  return kind == DeclarationKind::kTimem ? kTimeRegisterCount : kRegisterCount;
}

// Where the name of a declaration of the kind begins: a label's operand
// follows its command number, a register's its register number.
std::uint16_t NameOffset(const ProgramImage& image, int index, DeclarationKind kind) {
  return static_cast<std::uint16_t>(image.line_table[index] +
                                    (kind == DeclarationKind::kLabel ? 1 : 2));
}

// The register number of the declaration at index when it is of the kind
// and its number can name a register; nullopt otherwise. A label has 0.
std::optional<int> DeclaredNumber(const ProgramImage& image, int index, DeclarationKind kind) {
  const std::uint16_t at = image.line_table[index];
  if (image.buffer[at] != static_cast<std::uint8_t>(kind)) return std::nullopt;
  if (kind == DeclarationKind::kLabel) return 0;
  const int number = image.buffer[at + 1];
  if (number < 1 || number > RegisterLimit(kind)) return std::nullopt;
  return number;
}

// True when the declaration's name, its operand up to the first comma,
// equals the token: the same comparison as DeclaresToken without the copy,
// for the check of a remembered look-up on every use.
bool StillDeclaresToken(const ScriptState& s, int index, DeclarationKind kind) {
  const std::uint8_t* name = &s.image.buffer[NameOffset(s.image, index, kind)];
  const std::uint8_t* token = s.token.data();
  for (int i = 0; i < kScriptBufferSize; ++i) {
    const std::uint8_t b = name[i] == ',' ? 0 : name[i];
    if (b != token[i]) return false;
    if (b == 0) return true;
  }
  return false;
}

// True when the declaration's name, its operand up to the first comma,
// equals the token.
bool DeclaresToken(const ScriptState& s, int index, DeclarationKind kind) {
  const ProgramImage& image = s.image;
  std::uint8_t name[kScriptBufferSize];
  int n = 0;
  for (std::uint16_t at = NameOffset(image, index, kind); n < kScriptBufferSize - 1; ++at) {
    const std::uint8_t b = image.buffer[at];
    if (b == 0 || b == ',') break;
    name[n++] = b;
  }
  name[n] = 0;
  return StringsEqual(name, s.token.data()) == 0;
}

// The cache's entries belong to one state of the image: a changed image
// (stamp 0) or another image gets a fresh stamp, which voids every entry.
void StampImage(ScriptState& s) {
  DeclarationCache& c = s.declarations;
  if (s.image.lookup_stamp != 0 && s.image.lookup_stamp == c.stamp) return;
  if (++c.last_stamp == 0) c.last_stamp = 1;
  c.stamp = c.last_stamp;
  s.image.lookup_stamp = c.stamp;
}

DeclarationCacheEntry& EntryFor(ScriptState& s, DeclarationKind kind) {
  const unsigned slot = (s.token_origin + static_cast<unsigned>(kind)) % kDeclarationCacheSize;
  return s.declarations.entries[slot];
}

}  // namespace

std::optional<Declaration> FindDeclaration(System& sys, DeclarationKind kind) {
  ScriptState& s = sys.script;
  StampImage(s);
  DeclarationCacheEntry& entry = EntryFor(s, kind);
  const std::uint8_t kind_byte = static_cast<std::uint8_t>(kind);
  // The token may have been filled by other means than ParseName since
  // token_origin was set; the name check keeps such a hit honest. Only
  // names short enough were remembered, so a hit needs no length check.
  if (entry.stamp == s.declarations.stamp && entry.origin == s.token_origin &&
      entry.kind == kind_byte && entry.index < s.image.count) {
    const std::optional<int> number = DeclaredNumber(s.image, entry.index, kind);
    if (number && StillDeclaresToken(s, entry.index, kind))
      return Declaration{entry.index, *number};
  }
  const int length = TokenLength(s);
  if (length <= kMaxNameLength) {
    for (int i = 0; i < s.image.count; ++i) {
      const std::optional<int> number = DeclaredNumber(s.image, i, kind);
      if (!number || !DeclaresToken(s, i, kind)) continue;
      entry = DeclarationCacheEntry{s.declarations.stamp, s.token_origin,
                                    static_cast<std::uint16_t>(i), kind_byte};
      return Declaration{i, *number};
    }
  }
  PrintErrorLine(sys, s.token.data(), length);
  return std::nullopt;
}

void ForgetDeclarations(System& sys) {
  sys.script.image.lookup_stamp = 0;
}

}  // namespace kvt
