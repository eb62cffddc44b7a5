// A program case: a script program written out as plain text together with
// the files it starts with, the keys typed and the bytes the line brings,
// and what must hold once it has run. ParseProgramCase reads the text of a
// .case file; program_case_run.h runs one.
//
// The format, one directive per line (a line starting with "#" is a note):
//
//   program:                     the program, as the indented lines below
//     MEM "N"                    (two blanks of indent, taken off); each
//     END "0"                    line ends with CR LF as in a .PRG file
//   program = TEXT               the program as exactly these bytes
//   file NAME:                   a file in the working directory, its lines
//     first line                 below, each ending with CR LF
//   file NAME = TEXT             a file of exactly these bytes
//   keys: TEXT                   keys typed once the program has started,
//   keys at 1500ms: TEXT         or from that moment (ms or s) on, one a byte
//   line: TEXT                   bytes the line brings, likewise
//   line at 2s: TEXT
//   expect end                   the program ends with END
//   expect error                 it ends in any other way (" error!! ")
//   expect register NAME = 5     the M register declared as NAME
//   expect wm NAME = TEXT        the text of the WM register declared NAME
//   expect row 3 = TEXT          screen row 3 (the top row is 1), trailing
//                                blanks left out
//   expect sent = TEXT           everything the program put on the line
//   expect file NAME = TEXT      a file's exact bytes afterwards
//   expect file NAME:            the same, as indented lines with CR LF
//   expect file NAME absent      no such file afterwards
//
// Inside TEXT and indented lines a byte that is hard to type is written in
// angle brackets: <CR>, <LF>, <TAB>, <ESC>, <NUL>, <SUB> (Ctrl-Z), <LT> for
// "<" itself, or hexadecimal bytes such as <82 A0> (Shift-JIS). Blank lines
// between indented lines belong to the block. Anything else is an error
// that names the case file and line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::testing {

// A file the program starts with.
struct CaseFile {
  std::string name;
  std::string contents;
};

// Bytes that come in from a moment after the program has started: typed
// keys or what the line brings.
struct CaseInput {
  std::int64_t at_ms = 0;
  std::string bytes;
  int line = 0;
};

enum class CaseOutcome : std::uint8_t { kEnd, kError };

enum class ExpectKind : std::uint8_t { kRegister, kWm, kRow, kSent, kFile, kFileAbsent };

// One expectation, with the case-file line that stated it.
struct CaseExpectation {
  ExpectKind kind = ExpectKind::kRegister;
  int line = 0;
  std::string name;  // register or file name
  int row = 0;       // from 1
  std::uint16_t value = 0;
  std::string text;
};

struct ProgramCase {
  std::string file;  // where the case was read from, for reports
  std::string program;
  std::vector<CaseFile> files;
  std::vector<CaseInput> keys;
  std::vector<CaseInput> line;
  std::optional<CaseOutcome> outcome;
  int outcome_line = 0;
  std::vector<CaseExpectation> expectations;
};

// The case, or the first thing in the text that is not in the format.
struct ParsedCase {
  std::optional<ProgramCase> value;
  std::string error;  // "FILE:LINE: what is wrong" when there is no value
};

ParsedCase ParseProgramCase(std::string_view text, const std::string& file);

// The bytes of a text written with escapes; nullopt for a bad escape.
std::optional<std::string> DecodeEscapes(std::string_view text);
// Bytes written back in the case format, for messages.
std::string EncodeEscapes(std::string_view bytes);

}  // namespace kvt::testing
