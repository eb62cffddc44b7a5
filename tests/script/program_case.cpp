/*
 * Turns the text of a case into a ProgramCase in one forward pass, and converts bytes to and from
 * the bracket notation. The text is cut into lines first; a cursor shared by the directive reader
 * and the block reader then moves down them, so a directive that owns a block leaves the cursor
 * behind it. The first failure is kept as the error and ends the pass. Text with escapes is
 * decoded as it is read, so the finished case holds plain bytes.
 */
#include "script/program_case.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <utility>

namespace kvt::testing {

namespace {

// One row serves both directions: the decoder looks a byte up by name, the encoder a name by byte.
struct NamedByte {
  std::string_view name;
  char byte;
};

// Names match exactly, upper case included. LT has to be here because a bare "<" in a text opens
// an escape.
constexpr std::array<NamedByte, 7> kNamedBytes{{
    {.name = "CR", .byte = '\r'},
    {.name = "LF", .byte = '\n'},
    {.name = "TAB", .byte = '\t'},
    {.name = "ESC", .byte = '\x1b'},
    {.name = "NUL", .byte = '\0'},
    {.name = "SUB", .byte = '\x1a'},
    {.name = "LT", .byte = '<'},
}};

constexpr std::string_view kIndent = "  ";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kProgramFileName = "AUTOEXEC.PRG";

// The digit's value from 0 to 15, or -1 for any other character, which the caller must test before
// combining two digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of what stands between "<" and ">": a name, or hexadecimal
// pairs with blanks between them. Nullopt when it is neither.
std::optional<std::string> DecodeBracket(std::string_view inner) {
  for (const NamedByte& n : kNamedBytes) {
    if (inner == n.name) return std::string(1, n.byte);
  }
  std::string bytes;
  std::size_t i = 0;
  while (i < inner.size()) {
    // An odd digit at the end has no partner: in "82 A" the second pair would need index 4 of a
    // text of length 4.
    if (i + 2 > inner.size()) return std::nullopt;
    const int high = HexDigit(inner[i]);
    const int low = HexDigit(inner[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(high * 16 + low));
    i += 2;
    // Pairs must be parted by one blank. "82 A0" gives two bytes, while "82A0" stops here because
    // "A" stands where the blank belongs.
    if (i < inner.size() && inner[i++] != ' ') return std::nullopt;
  }
  // An empty "<>" is a bad escape, not an empty text.
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

// The text of the case file as numbered lines, a CR before each LF dropped.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // The lines are views into the text and live no longer than it does. A final LF adds no empty
  // line: "a\n" gives one line, "a\n\n" two.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// "NAME = TEXT" split at its first " =": the name and the raw text after
// "= " (empty when the line ends at the "="). Nullopt without " =".
std::optional<std::pair<std::string_view, std::string_view>> SplitAssignment(std::string_view s) {
  // Only the first " =" splits, so "A = B = C" gives "A" and "B = C". One blank after the "=" is
  // taken off and further ones stay in the text; "A =5" is refused.
  const std::size_t at = s.find(" =");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = s.substr(at + 2);
  if (!rest.empty() && rest.front() != ' ') return std::nullopt;
  if (!rest.empty()) rest.remove_prefix(1);
  return std::pair{s.substr(0, at), rest};
}

// A decimal number from 0 to max that fills the whole of s. An empty text, a blank, a trailing
// letter, a minus value or a number too big for int all give nullopt.
std::optional<int> ReadNumber(std::string_view s, int max) {
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc{} || end != s.data() + s.size() || value < 0 || value > max) {
    return std::nullopt;
  }
  return value;
}

// Reads one case and is used once, since Parse moves the result out. It keeps views into the text,
// which must outlive it.
class CaseParser {
 public:
  CaseParser(std::string_view text, const std::string& file) : lines_(SplitLines(text)) {
    case_.file = file;
  }

  ParsedCase Parse() {
    while (next_ < lines_.size() && error_.empty()) Directive();
    if (error_.empty() && !have_program_) Fail(0, "no program: section");
    if (error_.empty() && !case_.outcome) Fail(0, "neither \"expect end\" nor \"expect error\"");
    if (!error_.empty()) return {.value = std::nullopt, .error = error_};
    return {.value = std::move(case_), .error = {}};
  }

 private:
  // Keeps the first failure only, so a caller may go on after a failed helper and call this again
  // without hiding the real cause.
  void Fail(int line, const std::string& what) {
    if (!error_.empty()) return;
    error_ = case_.file + ":" + std::to_string(line) + ": " + what;
  }

  // Returns an empty string for a bad escape. Callers need not test for it, because error_ is set
  // and Parse then drops the whole case.
  std::string Text(int line, std::string_view raw) {
    std::optional<std::string> bytes = DecodeEscapes(raw);
    if (!bytes) {
      Fail(line, "bad <...> escape in \"" + std::string(raw) + "\"");
      return {};
    }
    return *bytes;
  }

  // The indented lines after the header, each with CR LF; blank lines
  // count when another indented line follows.
  std::string Block(int header_line) {
    // Directive has already moved next_ past the header, so reading starts at the line below it.
    std::string bytes;
    std::size_t blanks = 0;
    bool any = false;
    while (next_ < lines_.size()) {
      const std::string_view line = lines_[next_];
      const int number = static_cast<int>(next_) + 1;
      if (line.empty()) {
        // Held back until it is known whether the block goes on. Only an empty line counts here; a
        // line of just two blanks is an indented line with no text.
        ++blanks;
        ++next_;
        continue;
      }
      if (!StartsWith(line, kIndent)) break;
      // An indented line follows, so the blank lines before it were inside the block. "  A", "", "
      // B", "" gives A, an empty line and B, each with CR LF, and the last blank line is handed
      // back.
      for (; blanks > 0; --blanks) bytes += kLineEnd;
      bytes += Text(number, line.substr(kIndent.size()));
      bytes += kLineEnd;
      any = true;
      ++next_;
    }
    // Blank lines after the block are not its own.
    next_ -= blanks;
    if (!any) Fail(header_line, "a block with no indented lines");
    return bytes;
  }

  // The contents given as "= TEXT" on the line or as the block below
  // a line ending in ":". Nullopt when the line is neither.
  std::optional<std::string> Contents(int line, std::string_view rest, std::string& name) {
    // Tried before the block form, so "A = x:" is the text "x:" and does not open a block.
    if (const auto assignment = SplitAssignment(rest)) {
      name = std::string(assignment->first);
      return Text(line, assignment->second);
    }
    if (!rest.empty() && rest.back() == ':') {
      name = std::string(rest.substr(0, rest.size() - 1));
      return Block(line);
    }
    return std::nullopt;
  }

  // rest still begins with the character that ended the word. ":" and " = TEXT" both leave the
  // name empty; a name in between, as in "program X = Y", is refused.
  void Program(int line, std::string_view rest) {
    if (have_program_) return Fail(line, "a second program");
    std::string name;
    std::optional<std::string> contents = Contents(line, rest, name);
    if (!contents || !name.empty())
      return Fail(line, "expected \"program:\" or \"program = TEXT\"");
    case_.program = std::move(*contents);
    have_program_ = true;
  }

  void File(int line, std::string_view rest) {
    std::string name;
    std::optional<std::string> contents = Contents(line, rest, name);
    if (!contents || name.empty()) {
      return Fail(line, "expected \"file NAME:\" or \"file NAME = TEXT\"");
    }
    // Compared in upper case so that any spelling of the program's name is caught; the file keeps
    // its name as written. The runner writes the program after the files and would overwrite such
    // a file.
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper == kProgramFileName) return Fail(line, "the program itself is AUTOEXEC.PRG");
    case_.files.push_back({.name = std::move(name), .contents = std::move(*contents)});
  }

  // "keys: TEXT" or "keys at 1500ms: TEXT" (also "at 2s").
  void Input(int line, std::string_view rest, std::vector<CaseInput>& into) {
    // Without a time the bytes are due at 0 ms. The first colon ends the time, and later ones
    // belong to the bytes.
    std::int64_t at_ms = 0;
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return Fail(line, "expected \":\" before the bytes");
    std::string_view when = rest.substr(0, colon);
    if (!when.empty()) {
      std::int64_t scale = 1;
      if (!StartsWith(when, " at ")) return Fail(line, "expected \"at TIME\" before \":\"");
      when.remove_prefix(4);
      // "ms" must be tried before "s", since it ends in "s" too. For " at 2s" the number is 2 and
      // the scale 1000, giving 2000 ms.
      if (when.ends_with("ms")) {
        when.remove_suffix(2);
      } else if (when.ends_with("s")) {
        when.remove_suffix(1);
        scale = 1000;
      } else {
        return Fail(line, "a time needs ms or s");
      }
      const std::optional<int> n = ReadNumber(when, 10'000'000);
      if (!n) return Fail(line, "bad time \"" + std::string(when) + "\"");
      // scale is 64 bits wide, so the largest count in seconds, 10,000,000, becomes 10,000,000,000
      // ms without overflow.
      at_ms = *n * scale;
    }
    std::string_view bytes = rest.substr(colon + 1);
    if (!bytes.empty() && bytes.front() != ' ') return Fail(line, "expected a blank after \":\"");
    // Just one blank is the separator; with two after the colon, the second is typed or sent.
    if (!bytes.empty()) bytes.remove_prefix(1);
    into.push_back({.at_ms = at_ms, .bytes = Text(line, bytes), .line = line});
  }

  void Outcome(int line, CaseOutcome outcome) {
    if (case_.outcome) return Fail(line, "a second outcome");
    case_.outcome = outcome;
    case_.outcome_line = line;
  }

  // rest is what follows "expect ". Each branch fills only the fields its kind uses, and the
  // expectation is stored only if none of them returned with a failure.
  void Expect(int line, std::string_view rest) {
    if (rest == "end") return Outcome(line, CaseOutcome::kEnd);
    if (rest == "error") return Outcome(line, CaseOutcome::kError);
    CaseExpectation e;
    e.line = line;
    const auto assignment = SplitAssignment(rest);
    if (StartsWith(rest, "register ") && assignment) {
      e.kind = ExpectKind::kRegister;
      e.name = std::string(assignment->first.substr(9));
      const std::optional<int> value = ReadNumber(assignment->second, 65535);
      if (!value) return Fail(line, "a register holds 0 to 65535");
      e.value = static_cast<std::uint16_t>(*value);
    } else if (StartsWith(rest, "wm ") && assignment) {
      e.kind = ExpectKind::kWm;
      e.name = std::string(assignment->first.substr(3));
      e.text = Text(line, assignment->second);
    } else if (StartsWith(rest, "row ") && assignment) {
      e.kind = ExpectKind::kRow;
      // Row 0 is refused because the runner subtracts 1 to index the screen.
      const std::optional<int> row = ReadNumber(assignment->first.substr(4), 25);
      if (!row || *row == 0) return Fail(line, "rows are 1 to 25");
      e.row = *row;
      // The runner cuts trailing blanks from the screen row but not from this text, so a text that
      // ends in a blank cannot match.
      e.text = Text(line, assignment->second);
    } else if (StartsWith(rest, "sent") && assignment && assignment->first == "sent") {
      // The exact comparison keeps "sentinel = X" from passing as "sent".
      e.kind = ExpectKind::kSent;
      e.text = Text(line, assignment->second);
    } else if (StartsWith(rest, "file ") && rest.ends_with(" absent")) {
      // Tested before the general file form, where "file OUT.TXT absent" would fail for having
      // neither " =" nor a final colon.
      e.kind = ExpectKind::kFileAbsent;
      e.name = std::string(rest.substr(5, rest.size() - 5 - 7));
    } else if (StartsWith(rest, "file ")) {
      e.kind = ExpectKind::kFile;
      std::optional<std::string> contents = Contents(line, rest.substr(5), e.name);
      if (!contents || e.name.empty()) return Fail(line, "expected \"expect file NAME = TEXT\"");
      e.text = std::move(*contents);
    } else {
      return Fail(line, "unknown expectation \"expect " + std::string(rest) + "\"");
    }
    // Rows and sent text have no name to give, so they are exempt.
    if (e.name.empty() && e.kind != ExpectKind::kRow && e.kind != ExpectKind::kSent) {
      return Fail(line, "a name is missing");
    }
    case_.expectations.push_back(std::move(e));
  }

  void Directive() {
    const std::string_view line = lines_[next_];
    const int number = static_cast<int>(next_) + 1;
    // Moved on before anything is dispatched: a block then starts below its header, and every path
    // makes progress, so the loop in Parse ends.
    ++next_;
    if (line.empty() || line.front() == '#') return;
    if (line.front() == ' ' || line.front() == '\t') {
      return Fail(number, "an indented line outside a block");
    }
    // The separator stays in rest, which lets the handlers tell "keys: A" (": A") from "keys at
    // 2s: A" (" at 2s: A").
    const std::size_t word_end = line.find_first_of(" :");
    const std::string_view word = line.substr(0, word_end);
    const std::string_view rest =
        word_end == std::string_view::npos ? std::string_view{} : line.substr(word_end);
    if (word == "program") return Program(number, rest);
    if (word == "file" && rest.starts_with(' ')) return File(number, rest.substr(1));
    if (word == "keys") return Input(number, rest, case_.keys);
    if (word == "line") return Input(number, rest, case_.line);
    if (word == "expect" && rest.starts_with(' ')) return Expect(number, rest.substr(1));
    Fail(number, "unknown directive \"" + std::string(line) + "\"");
  }

  std::vector<std::string_view> lines_;
  // Index from 0 of the next unread line; messages use the index plus 1.
  std::size_t next_ = 0;
  ProgramCase case_;
  bool have_program_ = false;
  // Empty as long as all has gone well; this is the parser's only failure flag.
  std::string error_;
};

}  // namespace

// A ">" outside an escape stands for itself. One bad escape refuses the whole text.
std::optional<std::string> DecodeEscapes(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<') {
      bytes.push_back(text[i]);
      continue;
    }
    const std::size_t close = text.find('>', i);
    if (close == std::string_view::npos) return std::nullopt;
    const std::optional<std::string> inner = DecodeBracket(text.substr(i + 1, close - i - 1));
    if (!inner) return std::nullopt;
    bytes += *inner;
    // The loop's own step then passes the ">".
    i = close;
  }
  return bytes;
}

// DecodeEscapes turns the result back into the same bytes. Each unprintable byte gets its own
// brackets, so 82 A0 comes out as "<82><A0>".
std::string EncodeEscapes(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto named = std::find_if(kNamedBytes.begin(), kNamedBytes.end(),
                                    [c](const NamedByte& n) { return n.byte == c; });
    if (named != kNamedBytes.end()) {
      text += "<" + std::string(named->name) + ">";
    } else if (c >= 0x20 && c < 0x7F) {
      text.push_back(c);
    } else {
      std::array<char, 8> hex{};
      // The mask matters where char is signed: 0x82 would otherwise widen to FFFFFF82 and overrun
      // the two digits.
      std::snprintf(hex.data(), hex.size(), "<%02X>", static_cast<unsigned>(c) & 0xFFU);
      text += hex.data();
    }
  }
  return text;
}

// The result owns its strings, so the text may go away after the call.
ParsedCase ParseProgramCase(std::string_view text, const std::string& file) {
  return CaseParser(text, file).Parse();
}

}  // namespace kvt::testing
