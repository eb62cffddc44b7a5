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
#include <span>

#include "platform/platform_state.h"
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

// The name of a file or a program in an operand: written in the program,
// or "$" and the name of a WM register whose text is the name. The check
// pass reads a written name whole, but of the register form only the
// register's name: its text may change before the command runs, so
// TakeName looks at it then. Each command describes its way of writing
// the name in a NameForm; what differs between commands is a field of it,
// never a reader of their own:
// - UPLD: written only, up to a comma; BINDN, BINUP and FILDNST: either
//   form, up to a comma, at most 57 characters (the default form);
// - FILUPST and its channels, FILDEL: the whole rest of the operand;
// - FINDFF: its pattern up to a comma, at most 127 characters (after the
//   ":" it reads first); FILSC: its search text after the register's comma;
// - FILREN and FILCOPY: the whole operand as one text, of any length,
//   which the command splits at its blank;
// - RUN: the whole rest of the operand, ";" in it, at most 30 characters;
// - WINDDSP and KVMENU: their settings text, of any length, ";" in it.
// A name inside a text of fields (KVMENU's file before its "-") is
// measured with MeasureName.
inline constexpr int kLongestFileName = kFileNameBufferSize - 1;  // 57
// For a text whose length only its command checks.
inline constexpr int kAnyNameLength = 0xFFFF;

// How one command writes its name; each command has its constant.
struct NameForm {
  // The byte that ends a written name, which then lies on it; the end of
  // the operand always ends it. With 0 the name is the whole rest of the
  // operand, and nothing may follow a register's name either.
  std::uint8_t end = ',';
  bool register_allowed = true;    // the "$" form is taken
  bool semicolon_in_name = false;  // else a ";" in a written name fails it
  int longest = kLongestFileName;
};

struct NameOperand {
  int reg = 0;                // 0: the name is written in the program
  std::uint16_t origin = 0;   // where the written name starts in the image
  std::uint16_t length = 0;   // of the written name
  std::uint16_t longest = 0;  // the form's
};

// The length of the written name at text, up to the form's end byte or
// the zero that ends the text; 0 for an empty one. None when it is longer
// than the form allows, or holds a ";" the form refuses. Every byte of a
// Shift-JIS character is an ordinary byte of the name: none of the ends
// can be one of its trailing bytes.
std::optional<int> MeasureName(const std::uint8_t* text, const NameForm& form);
// The name from the byte after the parse position. A written name leaves
// the parse position on the byte that ended it; the register form on the
// byte after the register's name. Fails on an empty or too long written
// name, a ";" the form refuses, an undeclared register, and when the form
// ends only with the operand and something follows the register's name.
std::optional<NameOperand> ParseNameOperand(System& sys, const NameForm& form);
// The name's bytes as the command runs, unchecked: the written name where
// it stands in the program, or the register's text now. The text of a
// register, and a name written to the end of the operand, have their
// zero after them.
std::span<const std::uint8_t> NameBytes(const System& sys, const NameOperand& name);
// The name as the command runs into out, a zero after it: its length.
// None, with out unchanged, when it is empty, longer than its form allows
// or too long for out and its zero.
std::optional<int> TakeName(const System& sys, const NameOperand& name,
                            std::span<std::uint8_t> out);
// The same into the current file name record, with its length byte;
// false, with the record unchanged, where the other gives none.
bool TakeName(const System& sys, const NameOperand& name, CurrentFileName& record);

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
