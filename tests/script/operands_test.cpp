// The operand readers on stored commands: numbers with their messages,
// names and the ";" rule, declarations and their remembered look-ups,
// texts with escapes and values.
#include "script/operands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/program_image.h"
#include "script/script_bench.h"
#include "system/system.h"

namespace kvt {
namespace {

using testing::ScriptBench;

struct OperandBench : ScriptBench {
  // Puts the parse position on the command-number byte of the command at
  // index, as the interpreter does before calling its handler.
  void At(int index) {
    ScriptState& s = sys.script;
    s.parse_position = s.image.line_table[index];
    s.current_command = s.image.buffer[s.parse_position];
  }
  // Adds a command and puts the parse position on it.
  int AddAt(std::string_view keyword, std::string_view operand) {
    const int index = Add(keyword, operand);
    At(index);
    return index;
  }
  // An empty image with its declaration counters, as a new load starts.
  void NewImage() {
    ClearImage(sys.script.image);
    sys.script.loader = LoaderFlags{};
  }
  std::uint8_t Current() const { return CurrentByte(sys); }
  std::string Token() const { return reinterpret_cast<const char*>(sys.script.token.data()); }
  std::string Work(int length) const {
    return std::string(reinterpret_cast<const char*>(sys.script.text_work.data()), length);
  }
  int CursorRow() const { return sys.console.cursor.row; }
  // The message printed at column 5 of a row and the cursor moved past it.
  void ExpectMessage(int row, std::string_view text) {
    EXPECT_EQ(Text(row, 0, 5), "     ");
    EXPECT_EQ(Text(row, 5, static_cast<int>(text.size())), text);
  }
};

struct NumberCase {
  const char* operand;
  NumberEnd end;
  std::optional<std::uint16_t> value;
  char stops_on;  // the byte the parse position is left on after success
};

class NumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, ReadsOrRefusesWithTheMessage) {
  const NumberCase& c = GetParam();
  OperandBench b;
  b.AddAt("SETM", c.operand);
  const int row = b.CursorRow();
  const std::optional<std::uint16_t> value = ParseNumber(b.sys, true, c.end);
  EXPECT_EQ(value, c.value) << c.operand;
  if (c.value) {
    EXPECT_EQ(b.Current(), static_cast<std::uint8_t>(c.stops_on)) << c.operand;
    EXPECT_EQ(b.Row(row), "") << c.operand;
  } else {
    b.ExpectMessage(row, "figure is improper");
    EXPECT_EQ(b.Attr(row, 5) & 0x70, 0x40) << "red background";
    EXPECT_EQ(b.sys.console.current_attribute & 0x70, 0) << "the red ends with the message";
    EXPECT_EQ(b.CursorRow(), row + 1);
    EXPECT_EQ(b.sys.console.cursor.column, 0);
  }
}

constexpr NumberEnd kSep = NumberEnd::kSeparators;
constexpr NumberEnd kUnd = NumberEnd::kUnderscoreOnly;

INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberTest,
    ::testing::Values(
        // Hexadecimal of either case, "_" consumed, the end not.
        NumberCase{"H1F_", kSep, 31, 0}, NumberCase{"h1f", kSep, 31, 0},
        NumberCase{"HfFfF", kSep, 65535, 0}, NumberCase{"H0", kSep, 0, 0},
        NumberCase{"H10000", kSep, std::nullopt, 0}, NumberCase{"H", kSep, std::nullopt, 0},
        NumberCase{"H_", kSep, std::nullopt, 0}, NumberCase{"h1g", kSep, std::nullopt, 0},
        // Decimal and the limit of 16 bits, place by place.
        NumberCase{"65535", kSep, 65535, 0}, NumberCase{"65536", kSep, std::nullopt, 0},
        NumberCase{"65540", kSep, std::nullopt, 0}, NumberCase{"65600", kSep, std::nullopt, 0},
        NumberCase{"66000", kSep, std::nullopt, 0}, NumberCase{"70000", kSep, std::nullopt, 0},
        NumberCase{"65529", kSep, 65529, 0}, NumberCase{"65499", kSep, 65499, 0},
        NumberCase{"59999", kSep, 59999, 0}, NumberCase{"0", kSep, 0, 0},
        NumberCase{"00042", kSep, 42, 0}, NumberCase{"100000", kSep, std::nullopt, 0},
        NumberCase{"000001", kSep, std::nullopt, 0}, NumberCase{"", kSep, std::nullopt, 0},
        NumberCase{"_", kSep, std::nullopt, 0}, NumberCase{"12a", kSep, std::nullopt, 0},
        NumberCase{"1 ", kSep, std::nullopt, 0},
        // What ends a number, and where the parse position stays.
        NumberCase{"7_,x", kSep, 7, ','}, NumberCase{"7_x", kSep, 7, 'x'},
        NumberCase{"7,x", kSep, 7, ','}, NumberCase{"7;x", kSep, 7, ';'},
        NumberCase{"13_", kUnd, 13, 0}, NumberCase{"13_,", kUnd, 13, ','},
        NumberCase{"13,", kUnd, std::nullopt, 0}, NumberCase{"13;", kUnd, std::nullopt, 0},
        NumberCase{"13", kUnd, std::nullopt, 0}));

TEST(NumberQuietTest, RefusesWithoutAMessage) {
  OperandBench b;
  for (const char* operand : {"65536", "x", "H12345", ""}) {
    b.AddAt("SETM", operand);
    const int row = b.CursorRow();
    EXPECT_EQ(ParseNumber(b.sys, false), std::nullopt) << operand;
    EXPECT_EQ(b.Row(row), "") << operand;
    EXPECT_EQ(b.CursorRow(), row);
  }
}

TEST(NumberTest, NothingIsReadBeyondTheOperand) {
  OperandBench b;
  b.AddAt("SETM", "5");
  b.Add("SETM", "6");
  ASSERT_EQ(ParseNumber(b.sys, false), 5);
  ASSERT_EQ(b.Current(), 0);
  const std::uint16_t end = b.sys.script.parse_position;
  EXPECT_EQ(ParseNumber(b.sys, false), std::nullopt);
  EXPECT_EQ(b.sys.script.parse_position, end);
}

struct FieldCase {
  const char* field;
  bool hex;
  std::uint16_t value;
  bool ok;
  const char* message;  // "" for none
};

TEST(FieldConverterTest, DigitsOverflowAndTheirMessages) {
  const FieldCase cases[] = {
      {"00042", false, 42, true, ""},
      {"65535", false, 65535, true, ""},
      {"65536", false, 65535, false, ""},
      {"99999", false, 65535, false, ""},
      {"6553a", false, 0, false, "decimal number is improper"},
      {"0x001", false, 0, false, "decimal number is improper"},
      {"FFFF", true, 65535, true, ""},
      {"00a1", true, 0xA1, true, ""},
      {"00G0", true, 0, false, "hexadecimal number is improper"},
  };
  for (const FieldCase& c : cases) {
    OperandBench b;
    const int row = b.CursorRow();
    const auto* field = reinterpret_cast<const std::uint8_t*>(c.field);
    const FieldValue v =
        c.hex ? ConvertHexField(b.sys, field, true) : ConvertDecimalField(b.sys, field, true);
    EXPECT_EQ(v.value, c.value) << c.field;
    EXPECT_EQ(v.ok, c.ok) << c.field;
    EXPECT_EQ(b.Row(row), c.message) << c.field;
    if (*c.message != 0) {
      // The message ends with a line feed alone: the next line, same column.
      EXPECT_EQ(b.CursorRow(), row + 1);
      const FieldValue quiet =
          c.hex ? ConvertHexField(b.sys, field, false) : ConvertDecimalField(b.sys, field, false);
      EXPECT_FALSE(quiet.ok);
      EXPECT_EQ(b.Row(row + 1), "") << c.field;
    }
  }
}

struct NameCase {
  const char* keyword;
  const char* operand;
  const char* token;  // nullptr: refused
  char stops_on;
};

TEST(NameTest, EndsAtCommaOrEndAndSemicolonOnlyWhereAllowed) {
  const NameCase cases[] = {
      {"SETM", "abc", "abc", 0},     {"SETM", "ab,c", "ab", ','},   {"SETM", "ab;c", nullptr, 0},
      {"SETM", "", nullptr, 0},      {"SETM", ",x", nullptr, 0},    {"SETM", "a b", "a b", 0},
      {"PRINTM", "ab;c", "ab", ';'}, {"PRINTWM", "ab;", "ab", ';'}, {"DISPTIME", "t;", "t", ';'},
      {"FILWRTWM", "w;", "w", ';'},  {"LPRNWM", "w;", "w", ';'},    {"LOCATE", "r;c", "r", ';'},
      {"PRINTM", ";", nullptr, 0},   {"GOTO", "x;", nullptr, 0},
  };
  for (const NameCase& c : cases) {
    OperandBench b;
    b.AddAt(c.keyword, c.operand);
    const bool ok = ParseName(b.sys);
    EXPECT_EQ(ok, c.token != nullptr) << c.keyword << " " << c.operand;
    if (ok && c.token != nullptr) {
      EXPECT_EQ(b.Token(), c.token);
      EXPECT_EQ(b.Current(), static_cast<std::uint8_t>(c.stops_on));
    }
  }
}

// A program with declarations of every kind, a name declared once of each
// kind, a second MEM of the same name and names with comments.
struct DeclaredProgram : OperandBench {
  DeclaredProgram() {
    Add("MEM", "I");                      // index 0, M 1
    Add("MEM", "J,counter");              // 1, M 2
    Add("LABEL", "I");                    // 2
    Add("WMEM", "I");                     // 3, WM 1
    Add("MEM", "I");                      // 4, M 3: never found, the first wins
    Add("TIMEM", "T1");                   // 5, T 1
    Add("LABEL", "L,loop");               // 6
    Add("MEM", "abcdefghijklmnopqrstu");  // 7, M 4: too long a name
  }
};

struct LookupCase {
  const char* name;
  DeclarationKind kind;
  std::optional<int> index;
  int register_number;
};

TEST(DeclarationTest, FirstDeclarationOfTheKindByNameUpToItsComma) {
  constexpr DeclarationKind kMem = DeclarationKind::kMem;
  const LookupCase cases[] = {
      {"I", kMem, 0, 1},
      {"J", kMem, 1, 2},
      {"I", DeclarationKind::kLabel, 2, 0},
      {"I", DeclarationKind::kWmem, 3, 1},
      {"T1", DeclarationKind::kTimem, 5, 1},
      {"T1", kMem, std::nullopt, 0},
      {"L", DeclarationKind::kLabel, 6, 0},
      {"i", kMem, std::nullopt, 0},
      {"K", kMem, std::nullopt, 0},
      {"abcdefghijklmnopqrstu", kMem, std::nullopt, 0},
  };
  for (const LookupCase& c : cases) {
    DeclaredProgram b;
    const std::string operand = c.name;
    const int use = b.Add("SETM", operand);
    for (int pass = 0; pass < 2; ++pass) {  // the second from the remembered look-up
      b.At(use);
      ASSERT_TRUE(ParseName(b.sys));
      const int row = b.CursorRow();
      const std::optional<Declaration> d = FindDeclaration(b.sys, c.kind);
      ASSERT_EQ(d.has_value(), c.index.has_value()) << c.name;
      if (d) {
        EXPECT_EQ(d->index, *c.index) << c.name;
        EXPECT_EQ(d->register_number, c.register_number) << c.name;
        EXPECT_EQ(b.Row(row), "");
      } else {
        // The name as an error line in red from column 5, at most 21 bytes.
        const std::string shown = operand.substr(0, 21);
        b.ExpectMessage(row, shown);
        EXPECT_EQ(b.Attr(row, 5) & 0x07, 0x04) << "red";
        EXPECT_EQ(b.Text(row, 5 + static_cast<int>(shown.size()), 1), " ");
      }
    }
  }
}

TEST(DeclarationTest, UnknownNameStartsOnANewLine) {
  DeclaredProgram b;
  b.Feed("abc");
  b.AddAt("SETM", "nope");
  ASSERT_TRUE(ParseName(b.sys));
  const int row = b.CursorRow();
  EXPECT_EQ(FindDeclaration(b.sys, DeclarationKind::kMem), std::nullopt);
  EXPECT_EQ(b.Row(row), "abc");
  EXPECT_EQ(b.Row(row + 1), "     nope");
  EXPECT_EQ(b.CursorRow(), row + 2);
}

// Looks the name of the command at index up as an M register.
std::optional<int> MemAt(OperandBench& b, int index) {
  b.At(index);
  return ParseRegister(b.sys, DeclarationKind::kMem);
}

TEST(DeclarationCacheTest, ANewImageIsSearchedAfresh) {
  OperandBench b;
  b.Add("MEM", "A");
  b.Add("MEM", "B");
  const int use = b.Add("SETM", "B,#1");
  ASSERT_EQ(MemAt(b, use), 2);
  ASSERT_EQ(MemAt(b, use), 2);

  // The same bytes at the same offsets, but B is now the first register.
  b.NewImage();
  b.Add("MEM", "B");
  b.Add("MEM", "A");
  ASSERT_EQ(b.Add("SETM", "B,#1"), use);
  EXPECT_EQ(MemAt(b, use), 1);

  // A declaration appended to the image leaves the first one the first.
  b.Add("MEM", "B");
  EXPECT_EQ(MemAt(b, use), 1);

  // The remembered line still declares the name, but now a line before it
  // does too.
  b.NewImage();
  b.Add("MEM", "A");
  b.Add("MEM", "B");
  b.Add("SETM", "B,#1");
  ASSERT_EQ(MemAt(b, use), 2);
  b.NewImage();
  b.Add("MEM", "B");
  b.Add("MEM", "B");
  b.Add("SETM", "B,#1");
  EXPECT_EQ(MemAt(b, use), 1);

  // No declaration of the name any more.
  b.NewImage();
  b.Add("MEM", "X");
  b.Add("MEM", "Y");
  b.Add("SETM", "B,#1");
  EXPECT_EQ(MemAt(b, use), std::nullopt);
}

TEST(DeclarationCacheTest, AnImageChangedInPlaceIsSearchedAfresh) {
  OperandBench b;
  b.Add("MEM", "A");
  b.Add("MEM", "B");
  const int use = b.Add("SETM", "B,#1");
  ASSERT_EQ(MemAt(b, use), 2);
  ProgramImage& image = b.sys.script.image;
  // The first declaration renamed in place: an earlier match now exists.
  image.buffer[OperandOffset(image, 0)] = 'B';
  ForgetDeclarations(b.sys);
  EXPECT_EQ(MemAt(b, use), 1);
  // Renamed again, not forgotten: the remembered line no longer carries
  // the name, so it is not trusted.
  image.buffer[OperandOffset(image, 0)] = 'C';
  image.buffer[OperandOffset(image, 1)] = 'C';
  EXPECT_EQ(MemAt(b, use), std::nullopt);
}

TEST(DeclarationCacheTest, ATokenFilledOtherwiseIsNotTakenForTheRememberedOne) {
  OperandBench b;
  b.Add("MEM", "A");
  b.Add("MEM", "B");
  const int use = b.Add("SETM", "A");
  ASSERT_EQ(MemAt(b, use), 1);
  // A handler that fills the token by itself after reading a name.
  b.sys.script.token[0] = 'B';
  const std::optional<Declaration> d = FindDeclaration(b.sys, DeclarationKind::kMem);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->register_number, 2);
  EXPECT_EQ(MemAt(b, use), 1);
}

TEST(DeclarationTest, ADeclarationWithoutAUsableRegisterNumberIsSkipped) {
  OperandBench b;
  const std::uint8_t name[] = {'Z'};
  AppendCommand(b.sys.script.image, kCmdMem, 0, name, 1);
  AppendCommand(b.sys.script.image, kCmdMem, kRegisterCount + 1, name, 1);
  AppendCommand(b.sys.script.image, kCmdMem, kRegisterCount, name, 1);
  b.AddAt("SETM", "Z");
  EXPECT_EQ(ParseRegister(b.sys, DeclarationKind::kMem), kRegisterCount);
}

struct TextCase {
  const char* operand;
  TextForm form;
  NumberEnd end;
  std::optional<std::string> text;
  char stops_on;
};

class TextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextTest, EscapesAndEnds) {
  const TextCase& c = GetParam();
  OperandBench b;
  b.AddAt("MOVWM", c.operand);
  const std::optional<int> length = ParseText(b.sys, c.form, c.end);
  ASSERT_EQ(length.has_value(), c.text.has_value()) << c.operand;
  if (!length) return;
  EXPECT_EQ(b.Work(*length), *c.text) << c.operand;
  EXPECT_EQ(b.sys.script.text_work[*length], 0);
  EXPECT_EQ(b.Current(), static_cast<std::uint8_t>(c.stops_on)) << c.operand;
}

constexpr TextForm kRest = TextForm::kRest;
constexpr TextForm kQuoted = TextForm::kSingleQuotes;

INSTANTIATE_TEST_SUITE_P(
    Texts, TextTest,
    ::testing::Values(
        TextCase{"ab#13_cd", kRest, kUnd, "ab\rcd", 0},
        TextCase{"#34_#35_x", kRest, kUnd, "\"#x", 0}, TextCase{"#H41_", kRest, kUnd, "A", 0},
        TextCase{"ab#13,cd", kRest, kUnd, std::nullopt, 0},
        TextCase{"ab#13", kRest, kUnd, std::nullopt, 0}, TextCase{"#13", kRest, kSep, "\r", 0},
        TextCase{"#65;x", kRest, kSep, "A;x", 0}, TextCase{"a'b", kRest, kUnd, "a'b", 0},
        TextCase{"", kRest, kUnd, "", 0}, TextCase{"#256_", kRest, kUnd, std::nullopt, 0},
        TextCase{"#255_", kRest, kUnd, "\xFF", 0}, TextCase{"#_", kRest, kUnd, std::nullopt, 0},
        TextCase{"\x82\xA0\x82\xA2", kRest, kUnd, "\x82\xA0\x82\xA2", 0},  // hiragana a, i
        // The quoted texts: IFWM's keeps the comma after a number as text.
        TextCase{"'ab#13,c',X", kQuoted, kSep, "ab\r,c", '\''},
        TextCase{"'ab#13,c',X", kQuoted, kUnd, std::nullopt, 0},
        TextCase{"'#13_'", kQuoted, kUnd, "\r", '\''},
        TextCase{"'#13'", kQuoted, kSep, std::nullopt, 0},
        TextCase{"'',x", kQuoted, kSep, "", '\''},
        TextCase{"'a,b;c'", kQuoted, kSep, "a,b;c", '\''},
        TextCase{"'abc", kQuoted, kSep, "abc", 0},
        TextCase{"abc'", kQuoted, kSep, std::nullopt, 0}));

TEST(TextTest, NeedsRoomForItsZero) {
  OperandBench b;
  const std::string fits(255, 'a');
  b.AddAt("SEND", fits);
  EXPECT_EQ(ParseText(b.sys, kRest, kUnd), 255);
  b.AddAt("SEND", fits + "a");
  EXPECT_EQ(ParseText(b.sys, kRest, kUnd), std::nullopt);
}

TEST(ValueTest, NumberOrMRegister) {
  struct Case {
    const char* operand;
    std::optional<std::uint16_t> value;
    char stops_on;
  } const cases[] = {
      {"#12", 12, 0},         {"#H1F_,x", 31, ','},   {"N", 4321, 0},
      {"N,#1", 4321, ','},    {"#", std::nullopt, 0}, {"#x", std::nullopt, 0},
      {"Q", std::nullopt, 0}, {"", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    OperandBench b;
    b.Add("MEM", "N");
    MRegister(b.sys, 1) = 4321;
    b.AddAt("SETM", c.operand);
    EXPECT_EQ(ParseValue(b.sys), c.value) << c.operand;
    if (c.value) {
      EXPECT_EQ(b.Current(), static_cast<std::uint8_t>(c.stops_on)) << c.operand;
    }
  }
}

}  // namespace
}  // namespace kvt
