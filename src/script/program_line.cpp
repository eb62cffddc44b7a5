#include "script/program_line.h"

#include "platform/control_codes.h"
#include "script/command_table.h"
#include "script/program_image.h"
#include "script/script_messages.h"
#include "system/system.h"

namespace kvt {

namespace {

constexpr std::uint8_t kQuote = '"';

// LF is skipped because a line ends at its CR, which leaves the LF of the pair at the start of the
// next line.
bool SkippedBeforeKeyword(std::uint8_t b) {
  return b == kLf || b == kTab || b == ' ' || (b >= '0' && b <= '9');
}

bool EndsKeyword(std::uint8_t b) {
  return b == ' ' || b == kTab || b == kQuote;
}

bool IsLetter(std::uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// The offending source line as the user wrote it: the LF of a CR LF pair
// that opens it is the end of the line before.
LineOutcome FailWithSourceLine(System& sys, const SourceLine& line) {
  int from = 0;
  while (from < line.length && line.bytes[from] == kLf) ++from;
  PrintErrorLine(sys, line.bytes.data() + from, line.length - from);
  return LineOutcome::kFailed;
}

// The register number of a declaration, counted per kind in file order; 0
// when the kind has all its registers.
std::uint8_t NextSequence(LoaderFlags& l, int number) {
  std::uint8_t* count = nullptr;
  int limit = 0;
  if (number == kCmdMem) {
    count = &l.mem_count;
    limit = kRegisterCount;
  } else if (number == kCmdWmem) {
    count = &l.wmem_count;
    limit = kRegisterCount;
  } else if (number == kCmdTimem) {
    count = &l.timem_count;
    limit = kTimeRegisterCount;
  } else {
    return 0;
  }
  // Tested before counting, so the count stops at the limit and 0 stays free to mean that no
  // register is left.
  if (*count >= limit) return 0;
  return ++*count;
}

}  // namespace

LineOutcome StoreProgramLine(System& sys, SourceLine& line) {
  const std::uint8_t* bytes = line.bytes.data();
  const int length = line.length;
  int at = 0;
  while (at < length && SkippedBeforeKeyword(bytes[at])) ++at;
  // Returns before the keyword is cleared, so a comment leaves the last keyword in place for the
  // error report.
  if (at == length || bytes[at] == ';' || bytes[at] == '\'') return LineOutcome::kNoEntry;
  if (!IsLetter(bytes[at])) return LineOutcome::kFailed;

  line.keyword_length = 0;
  for (; at < length && !EndsKeyword(bytes[at]); ++at) {
    std::uint8_t b = bytes[at];
    if (!IsLetter(b)) return LineOutcome::kFailed;
    // Only letters get this far, so a byte from "a" up is lower case.
    if (b >= 'a') b = static_cast<std::uint8_t>(b - 'a' + 'A');
    line.keyword[line.keyword_length++] = b;
  }
  const int number = FindKeyword(line.keyword.data(), line.keyword_length);
  if (number == 0) {
    PrintErrorLine(sys, line.keyword.data(), line.keyword_length);
    return LineOutcome::kFailed;
  }

  LoaderFlags& flags = sys.script.loader;
  const auto command = static_cast<std::uint8_t>(number);
  ProgramImage& image = sys.script.image;
  // Whatever follows such a keyword on the line is ignored, quotes included.
  if (StoredWithoutOperand(number)) {
    flags.effective_stored = 1;
    if (AppendCommand(image, command, 0, nullptr, 0) != StoreResult::kStored) {
      return FailWithSourceLine(sys, line);
    }
    return LineOutcome::kStored;
  }

  int open = at;
  while (open < length && bytes[open] != kQuote) ++open;
  // With no opening quote, open equals length and close starts beyond it, so the one test below
  // catches either quote missing.
  int close = open + 1;
  while (close < length && bytes[close] != kQuote) ++close;
  if (close >= length) return FailWithSourceLine(sys, line);
  // END does not count as an effective command, so a program holding nothing else is refused by
  // the loader.
  if (number == kCmdEnd) {
    flags.end_seen = 1;
  } else {
    flags.effective_stored = 1;
  }
  std::uint8_t sequence = 0;
  if (IsDeclaration(number)) {
    sequence = NextSequence(flags, number);
    if (sequence == 0) return FailWithSourceLine(sys, line);
  }
  // Quotes at 5 and 9 give the 3 bytes from 6 on; two adjacent quotes give an empty operand,
  // stored as its zero alone.
  if (AppendCommand(image, command, sequence, bytes + open + 1, close - open - 1) !=
      StoreResult::kStored) {
    return FailWithSourceLine(sys, line);
  }
  return LineOutcome::kStored;
}

}  // namespace kvt
