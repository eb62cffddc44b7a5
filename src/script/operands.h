// The operand readers every command handler uses, and the general
// registers they name. A reader starts at the byte after the parse
// position (the command-number byte, or the separator that ended the last
// item) and leaves the parse position on the byte that ended what it read:
// a separator, a closing quote, or the operand's terminating zero. A "_"
// that ends a number is consumed: the number's reader then leaves the
// parse position on the byte after it. A reader called with the parse
// position on the operand's zero fails, so nothing is read beyond the
// operand. A reader that fails returns no value, has printed its own
// message where it has one, and leaves the registers unchanged; the
// handler then ends with StepFail.
#pragma once

#include <cstdint>
#include <optional>

#include "script/command_table.h"

namespace kvt {

struct System;

// The byte at the parse position: what ended the last item read, 0 at the
// end of the operand.
inline std::uint8_t CurrentByte(const System& sys);
// Moves the parse position one byte on and returns the byte there.
inline std::uint8_t NextByte(System& sys);
// The byte after the parse position, without moving; 0 when the parse
// position is on the operand's zero.
inline std::uint8_t PeekByte(const System& sys);

// What may end a number besides "_" (which is consumed).
enum class NumberEnd : std::uint8_t {
  kSeparators,      // also "," and ";" and the end of the operand, not consumed
  kUnderscoreOnly,  // inside the texts of SEND and DISP and MOVWM's quoted text
};

// A decimal (1 to 5 digits, at most 65535) or "H"/"h" and 1 to 4 hex digits.
// With messages on, a failure prints "figure is improper" at column 5.
std::optional<std::uint16_t> ParseNumber(System& sys, bool messages,
                                         NumberEnd end = NumberEnd::kSeparators);

// The converters beneath ParseNumber, for every reader of digits: a field
// of exactly five decimal or four hexadecimal ASCII digits, the number
// right-aligned and filled with "0". A byte that is not a digit fails
// (value 0), with messages on with "decimal number is improper" or
// "hexadecimal number is improper"; a decimal field above 65535 fails as an
// overflow with the value 65535 and no message.
struct FieldValue {
  std::uint16_t value = 0;
  bool ok = false;
};
inline constexpr int kDecimalFieldWidth = 5;
inline constexpr int kHexFieldWidth = 4;
FieldValue ConvertDecimalField(System& sys, const std::uint8_t* field, bool messages);
FieldValue ConvertHexField(System& sys, const std::uint8_t* field, bool messages);

// A name up to "," or the end of the operand, copied into the token buffer.
// For the commands whose name may end with ";" (PRINTWM, PRINTM, DISPTIME,
// FILWRTWM, LPRNWM, LOCATE) a ";" ends it too; for every other command a
// ";" fails. An empty name fails. Remembers in token_origin where the
// name stood, which keys the remembered declaration look-ups.
bool ParseName(System& sys);

enum class DeclarationKind : std::uint8_t {
  kLabel = kCmdLabel,
  kMem = kCmdMem,
  kWmem = kCmdWmem,
  kTimem = kCmdTimem,
};
struct Declaration {
  int index = 0;            // line-table index of the declaring line
  int register_number = 0;  // from 1; 0 for a label
};
// The first declaration of the kind whose name (its operand up to a comma)
// equals the token buffer. None: the name is printed as an error line. A
// name of more than 19 characters is never found. A look-up of a name that
// ParseName read from the program is remembered until the image changes.
std::optional<Declaration> FindDeclaration(System& sys, DeclarationKind kind);
// Drops the remembered look-ups. Every change through AppendCommand and
// ClearImage drops them as well; this is for an image changed in place.
void ForgetDeclarations(System& sys);
// ParseName, then FindDeclaration: the register number from 1.
std::optional<int> ParseRegister(System& sys, DeclarationKind kind);
// The operand of a command that names one register of the kind.
struct RegisterOperand {
  int reg = 0;
};
template <DeclarationKind Kind>
std::optional<RegisterOperand> ParseRegisterOperand(System& sys) {
  const std::optional<int> reg = ParseRegister(sys, Kind);
  if (!reg) return std::nullopt;
  return RegisterOperand{*reg};
}
// Two register names of the given kinds, separated by a comma.
struct RegisterPair {
  int first = 0;
  int second = 0;
};
template <DeclarationKind First, DeclarationKind Second>
std::optional<RegisterPair> ParseRegisterPair(System& sys) {
  const std::optional<int> a = ParseRegister(sys, First);
  if (!a || CurrentByte(sys) != ',') return std::nullopt;
  const std::optional<int> b = ParseRegister(sys, Second);
  if (!b) return std::nullopt;
  return RegisterPair{*a, *b};
}

enum class TextForm : std::uint8_t {
  kRest,          // the text runs to the end of the operand
  kSingleQuotes,  // the byte after the parse position opens it, a "'" ends it
};
// Text with "#" escapes into the text work buffer, zero-terminated.
// Returns its length (an escaped zero byte counts); fails on a bad escape
// (a bad number, a value above 255) or when the text would not leave room
// for its zero. A number ended by "," or ";" keeps that byte as the next
// text byte. The single-quoted form fails when the byte after the parse
// position is not "'", and ends on the closing quote, or on the operand's
// zero when the quote is missing.
std::optional<int> ParseText(System& sys, TextForm form, NumberEnd end);

// "#" and a number, or the name of an M register: the value.
std::optional<std::uint16_t> ParseValue(System& sys);

// The registers by number from 1.
std::uint16_t& MRegister(System& sys, int register_number);
std::uint8_t* WmRegister(System& sys, int register_number);
// The length of a WM register's text, 0 to 255.
int WmTextLength(const std::uint8_t* text);

}  // namespace kvt

// The byte readers run for every operand byte of every step: inline.
#include "system/system.h"

namespace kvt {

inline std::uint8_t CurrentByte(const System& sys) {
  return sys.script.image.buffer[sys.script.parse_position];
}

inline std::uint8_t NextByte(System& sys) {
  ++sys.script.parse_position;
  return CurrentByte(sys);
}

inline std::uint8_t PeekByte(const System& sys) {
  if (CurrentByte(sys) == 0) return 0;
  return sys.script.image.buffer[sys.script.parse_position + 1];
}

}  // namespace kvt
