/*
 * Turns the text of a key file into a script of keys, timed waits and awaited screen texts, in one
 * pass from front to back. Run looks at the byte at the current position and hands "<" to Token
 * and ordinary text to Character, which append to the same script. The first failure stores a
 * message with its place in the file, and that stored message ends the pass and empties the
 * script.
 */
#include "host/keyboard/key_file_parser.h"

#include <cstdio>

namespace kvt::host {

namespace {

struct NamedKey {
  const char* name;
  std::uint16_t key;
};
// A raw "<" opens a token, so LT is the way to type that character; it gives 333Ch, the same key
// AsciiKey has for it.
constexpr NamedKey kNamedKeys[] = {
    {"CR", bios::kEnter},
    {"ESC", bios::kEscape},
    {"BS", bios::kBackspace},
    {"TAB", bios::kTab},
    {"SHIFT-TAB", bios::kShiftTab},
    {"UP", bios::kUp},
    {"DOWN", bios::kDown},
    {"LEFT", bios::kLeft},
    {"RIGHT", bios::kRight},
    {"HOME", bios::kHome},
    {"END", bios::kEnd},
    {"PGUP", bios::kPageUp},
    {"PGDN", bios::kPageDown},
    {"INS", bios::kInsert},
    {"DEL", bios::kDelete},
    {"LT", bios::Key(0x33, '<')},
    {"F1", bios::FunctionKey(1)},
    {"F2", bios::FunctionKey(2)},
    {"F3", bios::FunctionKey(3)},
    {"F4", bios::FunctionKey(4)},
    {"F5", bios::FunctionKey(5)},
    {"F6", bios::FunctionKey(6)},
    {"F7", bios::FunctionKey(7)},
    {"F8", bios::FunctionKey(8)},
    {"F9", bios::FunctionKey(9)},
    {"F10", bios::FunctionKey(10)},
};

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

bool StartsWithName(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

class Parser {
 public:
  Parser(std::string_view text, const Cp932Table& table) : text_(text), table_(table) {}

  KeyFileParse Run() {
    // Most characters of a key file are one key, one word each.
    out_.script.Reserve(text_.size());
    // The error test also guards against looping forever: a "<" that is never closed fails without
    // moving the position.
    while (pos_ < text_.size() && out_.error.empty()) {
      char c = text_[pos_];
      // Line ends type nothing, so long input may be wrapped; Enter has to be written <CR>.
      if (c == '\n') {
        ++line_;
        line_start_ = ++pos_;
      } else if (c == '\r') {
        ++pos_;
      } else if (c == '<') {
        Token();
      } else {
        Character();
      }
    }
    if (!out_.error.empty()) out_.script.Clear();
    out_.script.Trim();
    // A member is not moved by a plain return; the move leaves the parser spent, so Run serves one
    // call.
    return std::move(out_);
  }

 private:
  // Columns count bytes from 1, not characters: after one three-byte kana the next column is 4.
  void Fail(std::size_t at, const char* what) {
    char where[48];
    std::snprintf(where, sizeof where, "line %d, column %zu: ", line_, at - line_start_ + 1);
    out_.error = std::string(where) + what;
  }

  void Keys(const bios::KeyStroke& stroke) { out_.script.AddKeys(stroke); }

  void Character() {
    std::size_t start = pos_;
    auto lead = static_cast<std::uint8_t>(text_[pos_++]);
    int length = lead < 0x80                    ? 1
                 : lead >= 0xC2 && lead <= 0xDF ? 2
                 : lead >= 0xE0 && lead <= 0xEF ? 3
                 : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                : 0;
    if (length == 0) return Fail(start, "not UTF-8");
    // The mask strips the length bits of the lead byte. E3 81 82 starts as 3, becomes C1h, then
    // 3042h.
    char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
      if (pos_ >= text_.size() || (static_cast<std::uint8_t>(text_[pos_]) & 0xC0) != 0x80) {
        return Fail(start, "not UTF-8");
      }
      c = c << 6 | (static_cast<std::uint8_t>(text_[pos_++]) & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80, which decodes to 0 where three bytes must give at
    // least 800h.
    constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      return Fail(start, "not UTF-8");
    }
    bios::KeyStroke stroke = bios::StrokeForCharacter(c, table_);
    if (stroke.count == 0) {
      char what[48];
      std::snprintf(what, sizeof what, "U+%04X has no Shift-JIS code", static_cast<unsigned>(c));
      return Fail(start, what);
    }
    Keys(stroke);
  }

  void Token() {
    std::size_t start = pos_;
    // Stopping at the line end blames the line with the open "<" instead of pairing it with a
    // later ">", and keeps the line count right.
    std::size_t end = text_.find_first_of(">\n", pos_ + 1);
    if (end == std::string_view::npos || text_[end] != '>') {
      return Fail(start, "\"<\" without \">\" on its line (write <LT> for \"<\")");
    }
    std::string_view name = text_.substr(start + 1, end - start - 1);
    pos_ = end + 1;

    for (const NamedKey& k : kNamedKeys) {
      if (SameName(name, k.name)) return Keys(bios::Stroke(k.key));
    }
    if (name.size() == 5 && StartsWithName(name, "ALT-")) {
      if (auto key = bios::AltKey(name[4])) return Keys(bios::Stroke(*key));
      return Fail(start, "<ALT-x> takes a letter");
    }
    if (name.size() == 6 && StartsWithName(name, "CTRL-")) {
      if (auto key = bios::CtrlKey(name[5])) return Keys(bios::Stroke(*key));
      return Fail(start, "<CTRL-x> takes a letter or one of @ [ \\ ] ^ _");
    }
    if (StartsWithName(name, "WAITFOR ")) {
      // Everything after the one space is kept as written, case and further spaces included.
      std::string_view wanted = name.substr(8);
      if (wanted.empty()) return Fail(start, "<WAITFOR text> needs a text");
      out_.script.AddWaitFor(wanted);
      return;
    }
    if (StartsWithName(name, "WAIT ")) {
      std::string_view digits = name.substr(5);
      std::int64_t ms = 0;
      bool ok = !digits.empty();
      for (char d : digits) {
        // Testing the limit before each multiplication keeps any number of digits from
        // overflowing; the test after the loop catches an excess from the last digit.
        if (d < '0' || d > '9' || ms > kMaxKeyFileWaitMs) {
          ok = false;
          break;
        }
        ms = ms * 10 + (d - '0');
      }
      if (!ok || ms > kMaxKeyFileWaitMs) {
        return Fail(start, "<WAIT ms> needs milliseconds, at most 86400000");
      }
      out_.script.AddWait(static_cast<std::uint32_t>(ms));
      return;
    }
    Fail(start, "unknown key name (write <LT> for \"<\")");
  }

  std::string_view text_;
  const Cp932Table& table_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::size_t line_start_ = 0;
  KeyFileParse out_;
};

}  // namespace

KeyFileParse ParseKeyFile(std::string_view text, const Cp932Table& table) {
  return Parser(text, table).Run();
}

}  // namespace kvt::host
