// The name operand of the file and program commands: a written name up to
// its form's end, or "$" and a WM register whose text is taken only when
// the command runs; at most as long as the form allows, and never empty.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/operands.h"
#include "script/script_bench.h"
#include "system/system.h"

namespace kvt {
namespace {

using testing::ScriptBench;

// A name up to a comma, "$" taken, ";" refused: BINDN's.
constexpr NameForm kUpToComma{};
// The whole rest of the operand, "$" taken, ";" an ordinary byte.
constexpr NameForm kWhole{.end = 0, .semicolon_in_name = true};
// Written only, up to a comma: UPLD's.
constexpr NameForm kWrittenOnly{.register_allowed = false};
// A shorter limit, as a program name has.
constexpr NameForm kShort{.end = 0, .longest = 30};

// Fifty-seven bytes: twenty-eight two-byte characters and a dot.
std::string ShiftJisName57() {
  std::string name;
  for (int i = 0; i < 28; ++i) name += "\x83\x65";  // katakana te
  return name + ".";
}

struct NameBench : ScriptBench {
  NameBench() { Add("WMEM", "W"); }

  // Adds the command and puts the parse position on its command byte, as
  // the interpreter does before calling the handler.
  std::optional<NameOperand> Parse(std::string_view operand, const NameForm& form) {
    const int index = Add("BINDN", operand);
    ScriptState& s = sys.script;
    s.parse_position = s.image.line_table[index];
    s.current_command = s.image.buffer[s.parse_position];
    return ParseNameOperand(sys, form);
  }
  void SetWm(std::string_view text) {
    auto& wm = sys.script.registers.wm[0];
    wm.fill(0);
    std::copy(text.begin(), text.end(), wm.begin());
  }
  std::string Bytes(const NameOperand& name) const {
    const std::span<const std::uint8_t> bytes = NameBytes(sys, name);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  std::string Record() const {
    const CurrentFileName& r = sys.platform.current_file_name;
    return {reinterpret_cast<const char*>(r.name.data()), r.length};
  }
};

struct ParseCase {
  const char* what;
  std::string operand;
  const NameForm* form;
  bool ok;
  int reg;           // 1: register W; 0: written
  std::string name;  // of a written name
  char stops_on;     // the byte the parse position is left on
};

TEST(NameOperandTest, ParsesTheWrittenAndTheRegisterFormAsTheFormSays) {
  const std::string longest(57, 'N');
  const ParseCase cases[] = {
      {.what = "written",
       .operand = "A.BIN",
       .form = &kUpToComma,
       .ok = true,
       .reg = 0,
       .name = "A.BIN",
       .stops_on = 0},
      {.what = "a comma ends it",
       .operand = "A.BIN,2",
       .form = &kUpToComma,
       .ok = true,
       .reg = 0,
       .name = "A.BIN",
       .stops_on = ','},
      {.what = "the whole operand",
       .operand = "A.BIN,2",
       .form = &kWhole,
       .ok = true,
       .reg = 0,
       .name = "A.BIN,2",
       .stops_on = 0},
      {.what = "register",
       .operand = "$W",
       .form = &kUpToComma,
       .ok = true,
       .reg = 1,
       .name = "",
       .stops_on = 0},
      {.what = "register, comma",
       .operand = "$W,4",
       .form = &kUpToComma,
       .ok = true,
       .reg = 1,
       .name = "",
       .stops_on = ','},
      {.what = "register, something after it",
       .operand = "$W,4",
       .form = &kWhole,
       .ok = false,
       .reg = 0,
       .name = "",
       .stops_on = 0},
      {.what = "register in a whole form",
       .operand = "$W",
       .form = &kWhole,
       .ok = true,
       .reg = 1,
       .name = "",
       .stops_on = 0},
      {.what = "no register form: $ is a byte of the name",
       .operand = "$W",
       .form = &kWrittenOnly,
       .ok = true,
       .reg = 0,
       .name = "$W",
       .stops_on = 0},
      {.what = "undeclared register",
       .operand = "$NONE",
       .form = &kUpToComma,
       .ok = false,
       .reg = 0,
       .name = "",
       .stops_on = 0},
      {.what = "empty register name",
       .operand = "$",
       .form = &kUpToComma,
       .ok = false,
       .reg = 0,
       .name = "",
       .stops_on = 0},
      {.what = "57 characters",
       .operand = longest,
       .form = &kUpToComma,
       .ok = true,
       .reg = 0,
       .name = longest,
       .stops_on = 0},
      {.what = "57 and a comma",
       .operand = longest + ",1",
       .form = &kUpToComma,
       .ok = true,
       .reg = 0,
       .name = longest,
       .stops_on = ','},
      {.what = "58 characters",
       .operand = longest + "N",
       .form = &kUpToComma,
       .ok = false,
       .reg = 0,
       .name = "",
       .stops_on = 0},
      {.what = "58 in a whole form",
       .operand = longest + "N",
       .form = &kWhole,
       .ok = false,
       .reg = 0,
       .name = "",
       .stops_on = 0},
      {.what = "31 for a limit of 30",
       .operand = std::string(31, 'P'),
       .form = &kShort,
       .ok = false,
       .reg = 0,
       .name = "",
       .stops_on = 0},
      {.what = "30 for a limit of 30",
       .operand = std::string(30, 'P'),
       .form = &kShort,
       .ok = true,
       .reg = 0,
       .name = std::string(30, 'P'),
       .stops_on = 0},
      {.what = "empty",
       .operand = "",
       .form = &kUpToComma,
       .ok = false,
       .reg = 0,
       .name = "",
       .stops_on = 0},
      {.what = "empty before a comma",
       .operand = ",2",
       .form = &kUpToComma,
       .ok = false,
       .reg = 0,
       .name = "",
       .stops_on = 0},
      {.what = "Shift-JIS",
       .operand = "\x83\x65\x83\x58\x83\x67.TXT,3",
       .form = &kUpToComma,
       .ok = true,
       .reg = 0,
       .name = "\x83\x65\x83\x58\x83\x67.TXT",
       .stops_on = ','},
      {.what = "57 bytes of Shift-JIS",
       .operand = ShiftJisName57(),
       .form = &kUpToComma,
       .ok = true,
       .reg = 0,
       .name = ShiftJisName57(),
       .stops_on = 0},
      {.what = "58 bytes of Shift-JIS",
       .operand = "\x83\x65" + ShiftJisName57(),
       .form = &kUpToComma,
       .ok = false,
       .reg = 0,
       .name = "",
       .stops_on = 0},
      {.what = "semicolon refused",
       .operand = "A;B",
       .form = &kUpToComma,
       .ok = false,
       .reg = 0,
       .name = "",
       .stops_on = 0},
      {.what = "semicolon after the comma is not the name's",
       .operand = "A,;",
       .form = &kUpToComma,
       .ok = true,
       .reg = 0,
       .name = "A",
       .stops_on = ','},
      {.what = "semicolon taken",
       .operand = "A;B",
       .form = &kWhole,
       .ok = true,
       .reg = 0,
       .name = "A;B",
       .stops_on = 0},
      {.what = "register name with a semicolon",
       .operand = "$W;",
       .form = &kWhole,
       .ok = false,
       .reg = 0,
       .name = "",
       .stops_on = 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    NameBench b;
    const std::optional<NameOperand> name = b.Parse(c.operand, *c.form);
    ASSERT_EQ(name.has_value(), c.ok);
    if (!name) continue;
    EXPECT_EQ(CurrentByte(b.sys), static_cast<std::uint8_t>(c.stops_on));
    EXPECT_EQ(name->reg, c.reg);
    if (c.reg == 0) {
      EXPECT_EQ(b.Bytes(*name), c.name);
    }
  }
}

TEST(NameOperandTest, NothingIsReadBeyondTheOperand) {
  NameBench b;
  b.Add("BINDN", "NEXT");
  const int index = b.Add("BINDN", "A");
  ScriptState& s = b.sys.script;
  s.parse_position = s.image.line_table[index];
  s.current_command = kCmdBindn;
  ASSERT_TRUE(ParseNameOperand(b.sys, kUpToComma));
  const std::uint16_t end = s.parse_position;
  ASSERT_EQ(CurrentByte(b.sys), 0);
  EXPECT_EQ(ParseNameOperand(b.sys, kUpToComma), std::nullopt);
  EXPECT_EQ(s.parse_position, end);
}

struct TakeCase {
  const char* what;
  std::string operand;
  std::string wm;  // register W's text as the command runs
  std::optional<std::string> taken;
};

TEST(NameOperandTest, TakesTheNameAsTheCommandRunsIntoTheRecordOrABuffer) {
  const TakeCase cases[] = {
      {.what = "written, up to the comma", .operand = "A.BIN,2", .wm = "x", .taken = "A.BIN"},
      {.what = "register", .operand = "$W,2", .wm = "REG.BIN", .taken = "REG.BIN"},
      {.what = "register, 57",
       .operand = "$W",
       .wm = std::string(57, 'R'),
       .taken = std::string(57, 'R')},
      {.what = "register, 58", .operand = "$W", .wm = std::string(58, 'R'), .taken = std::nullopt},
      {.what = "register, empty", .operand = "$W", .wm = "", .taken = std::nullopt},
      {.what = "register, Shift-JIS",
       .operand = "$W",
       .wm = "\x95\xB6\x8F\x91.DOC",  // "document"
       .taken = "\x95\xB6\x8F\x91.DOC"},
  };
  for (const TakeCase& c : cases) {
    SCOPED_TRACE(c.what);
    NameBench b;
    b.SetWm("OLD.BIN");
    const std::optional<NameOperand> name = b.Parse(c.operand, kUpToComma);
    ASSERT_TRUE(name.has_value()) << "the check pass does not look at the register's text";
    // The register changes after the check pass; its text now is the name.
    b.SetWm(c.wm);
    const std::string record = b.Record();
    const bool into_record = TakeName(b.sys, *name, b.sys.platform.current_file_name);
    EXPECT_EQ(into_record, c.taken.has_value());
    EXPECT_EQ(b.Record(), c.taken.value_or(record));
    if (c.taken) {
      EXPECT_EQ(b.sys.platform.current_file_name.name[c.taken->size()], 0);
    }

    std::array<std::uint8_t, kLongestFileName + 1> buffer;
    buffer.fill('#');
    const std::optional<int> length = TakeName(b.sys, *name, buffer);
    ASSERT_EQ(length.has_value(), c.taken.has_value());
    if (length) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data())), *c.taken);
    } else {
      EXPECT_EQ(buffer[0], '#') << "the buffer is left as it was";
    }
  }
}

TEST(NameOperandTest, ABufferTooSmallForTheNameAndItsZeroIsLeftAsItWas) {
  NameBench b;
  const std::optional<NameOperand> name = b.Parse("ABCD,1", kUpToComma);
  ASSERT_TRUE(name.has_value());
  std::array<std::uint8_t, 4> small{'x', 'x', 'x', 'x'};
  EXPECT_EQ(TakeName(b.sys, *name, small), std::nullopt);
  EXPECT_EQ(small, (std::array<std::uint8_t, 4>{'x', 'x', 'x', 'x'}));
  std::array<std::uint8_t, 5> enough{};
  EXPECT_EQ(TakeName(b.sys, *name, enough), 4);
  EXPECT_EQ(enough, (std::array<std::uint8_t, 5>{'A', 'B', 'C', 'D', 0}));
}

struct MeasureCase {
  const char* text;
  std::optional<int> length;
};

// A name inside a text of fields, as a menu's file name before its "-".
TEST(NameOperandTest, MeasuresANameUpToItsEndByteWithinItsLimit) {
  constexpr NameForm kField{.end = '-', .semicolon_in_name = true, .longest = 20};
  const MeasureCase cases[] = {
      {.text = "M.TXT-2-", .length = 5},
      {.text = "-2-", .length = 0},
      {.text = "M.TXT", .length = 5},
      {.text = "A;B,1-", .length = 5},
      {.text = "ABCDEFGHIJKLMNOPQRST-", .length = 20},
      {.text = "ABCDEFGHIJKLMNOPQRSTU-", .length = std::nullopt},
  };
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MeasureName(reinterpret_cast<const std::uint8_t*>(c.text), kField), c.length);
  }
}

}  // namespace
}  // namespace kvt
