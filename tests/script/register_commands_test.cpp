// The register commands run one at a time on a program that declares M
// registers A, B, Q, R and WM registers W, V: results, the failure reports
// on the screen, and the check pass that changes nothing.
#include "script/register_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/operands.h"
#include "script/script_bench.h"
#include "system/system.h"

namespace kvt {
namespace {

using testing::ScriptBench;

// Register numbers start at 1 and follow the order of the declarations in RegisterBench; a changed
// order there would make these constants name other registers.
constexpr int kA = 1, kB = 2, kQ = 3, kR = 4;  // M registers
// WM registers are counted on their own, so 1 is both A and W, depending on the kind.
constexpr int kW = 1, kV = 2;                  // WM registers

using MValues = std::array<std::uint16_t, 4>;  // A, B, Q, R

// A fresh program whose image begins with the six declarations. Commands are appended behind them,
// and the tests reach the registers directly, past the commands, to set them up and to read
// results.
struct RegisterBench : ScriptBench {
  RegisterBench() {
    Add("MEM", "A");
    Add("MEM", "B");
    Add("MEM", "Q");
    // The text behind the comma is a remark; the register is still found as R.
    Add("MEM", "R,the remainder");
    Add("WMEM", "W");
    Add("WMEM", "V");
  }
  // Returns a reference into the system's registers, so that tests can assign through it.
  std::uint16_t& M(int r) { return MRegister(sys, r); }
  MValues Ms() { return {M(kA), M(kB), M(kQ), M(kR)}; }
  void SetMs(const MValues& v) {
    for (int i = 0; i < 4; ++i) M(i + 1) = v[i];
  }
  std::string Wm(int r) { return reinterpret_cast<const char*>(WmRegister(sys, r)); }
  // Writes the text and its zero and leaves the bytes behind them as they were. Together with its
  // zero the text must fit the register, which holds up to 255 characters.
  void SetWm(int r, std::string_view text) {
    std::uint8_t* wm = WmRegister(sys, r);
    for (std::size_t i = 0; i < text.size(); ++i) wm[i] = static_cast<std::uint8_t>(text[i]);
    wm[text.size()] = 0;
  }
  // Every register byte, hidden bytes behind a text included.
  ScriptRegisters Registers() const { return sys.script.registers; }
  // Runs one command; true when it ended with StepDone.
  bool Run(std::string_view keyword, std::string_view operand, bool check = false) {
    // Appends the command to the image and calls it at its own index, so several runs on one bench
    // do not disturb each other's lines.
    const int index = Add(keyword, operand);
    const int error = Call(index, check);
    // No error is not enough: the command must also have left the step state of a finished one, so
    // one that still waits for another turn counts as not done.
    return error == 0 && sys.script.current_command == 0 && sys.script.step == 1 &&
           sys.script.direction == 0;
  }
};

// Compares the whole storage, so a stray byte written behind the zero of a text is noticed too.
bool SameRegisters(const ScriptRegisters& a, const ScriptRegisters& b) {
  return a.m == b.m && a.wm == b.wm;
}

// The values before and after stand in the order A, B, Q, R.
struct MCase {
  const char* keyword;
  const char* operand;
  MValues before;
  MValues after;
};

class MArithmeticTest : public ::testing::TestWithParam<MCase> {};

TEST_P(MArithmeticTest, ComputesAndChangesNothingInTheCheckPass) {
  const MCase& c = GetParam();
  {
    RegisterBench b;
    b.SetMs(c.before);
    ASSERT_TRUE(b.Run(c.keyword, c.operand)) << c.keyword << " " << c.operand;
    EXPECT_EQ(b.Ms(), c.after) << c.keyword << " " << c.operand;
    // A command that succeeds prints nothing on the row where a failure report would begin.
    EXPECT_EQ(b.Row(b.sys.console.cursor.row), "");
  }
  {
    RegisterBench b;
    b.SetMs(c.before);
    // The same command has to pass the check, not be refused by it, and still leave the values as
    // they were.
    ASSERT_TRUE(b.Run(c.keyword, c.operand, true)) << c.keyword << " " << c.operand;
    EXPECT_EQ(b.Ms(), c.before) << c.keyword << " " << c.operand;
  }
}

// Results stay within 0 to 65535: 65000 + 1000 gives 65535, 5 - 7 gives 0, and 300 * 300 = 90000
// gives 65535, while 255 * 257 is exactly 65535. DIVM with two operands rounds up, so 10 / 3 is 4;
// with four it gives quotient 3 and remainder 1, and A keeps its 10 unless it is itself a target.
// Dividing by 0 gives 0 for both. The "_" that closes a number may be left out.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, MArithmeticTest,
    ::testing::Values(MCase{"SETM", "A,#7", {1, 2, 3, 4}, {7, 2, 3, 4}},
                      MCase{"SETM", "A,B", {1, 9, 3, 4}, {9, 9, 3, 4}},
                      MCase{"SETM", "A,#H1F_", {1, 2, 3, 4}, {31, 2, 3, 4}},
                      MCase{"SETM", "R,#65535", {1, 2, 3, 4}, {1, 2, 3, 65535}},
                      MCase{"ADDM", "A,#1000", {65000, 0, 0, 0}, {65535, 0, 0, 0}},
                      MCase{"ADDM", "A,#1", {65534, 0, 0, 0}, {65535, 0, 0, 0}},
                      MCase{"ADDM", "A,#1", {65535, 0, 0, 0}, {65535, 0, 0, 0}},
                      MCase{"ADDM", "A,B", {3, 4, 0, 0}, {7, 4, 0, 0}},
                      MCase{"ADDM", "A,A", {40000, 0, 0, 0}, {65535, 0, 0, 0}},
                      MCase{"SUBM", "A,#7", {5, 0, 0, 0}, {0, 0, 0, 0}},
                      MCase{"SUBM", "A,#5", {5, 0, 0, 0}, {0, 0, 0, 0}},
                      MCase{"SUBM", "A,B", {5, 2, 0, 0}, {3, 2, 0, 0}},
                      MCase{"MULM", "A,#300", {300, 0, 0, 0}, {65535, 0, 0, 0}},
                      MCase{"MULM", "A,#3", {7, 0, 0, 0}, {21, 0, 0, 0}},
                      MCase{"MULM", "A,#0", {7, 0, 0, 0}, {0, 0, 0, 0}},
                      MCase{"MULM", "A,#257", {255, 0, 0, 0}, {65535, 0, 0, 0}},
                      MCase{"DIVM", "A,#3", {10, 0, 0, 0}, {4, 0, 0, 0}},
                      MCase{"DIVM", "A,#3", {9, 0, 0, 0}, {3, 0, 0, 0}},
                      MCase{"DIVM", "A,#3", {0, 0, 0, 0}, {0, 0, 0, 0}},
                      MCase{"DIVM", "A,#0", {10, 0, 0, 0}, {0, 0, 0, 0}},
                      MCase{"DIVM", "A,#1", {65535, 0, 0, 0}, {65535, 0, 0, 0}},
                      MCase{"DIVM", "A,#3,Q,R", {10, 0, 7, 7}, {10, 0, 3, 1}},
                      MCase{"DIVM", "A,B,Q,R", {10, 4, 0, 0}, {10, 4, 2, 2}},
                      MCase{"DIVM", "A,#0,Q,R", {10, 0, 7, 7}, {10, 0, 0, 0}},
                      MCase{"DIVM", "A,#3_,A,R", {10, 0, 0, 0}, {3, 0, 0, 1}},
                      MCase{"DIVM", "A,#3,Q,A", {10, 0, 0, 0}, {1, 0, 3, 0}},
                      MCase{"MEMAND", "A,#H0F0F", {0x1234, 0, 0, 0}, {0x0204, 0, 0, 0}},
                      MCase{"MEMAND", "A,B", {0x00FF, 0x0F0F, 0, 0}, {0x000F, 0x0F0F, 0, 0}},
                      MCase{"MEMAND", "A,#1_", {3, 0, 0, 0}, {1, 0, 0, 0}},
                      MCase{"MEMOR", "A,#H0F0F", {0x1234, 0, 0, 0}, {0x1F3F, 0, 0, 0}},
                      MCase{"MEMOR", "A,B", {0x00F0, 0x0F00, 0, 0}, {0x0FF0, 0x0F00, 0, 0}}));

// The message is the line that precedes the report when a name or a number could not be read; a
// missing operand or separator gives the report alone.
struct FailureCase {
  const char* keyword;
  const char* operand;
  const char* message;  // what the reader printed before the report; nullptr for nothing
};

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

// The report, byte for byte, and no register touched: at run time and in
// the check pass alike.
TEST_P(FailureTest, ReportsAndLeavesTheRegisters) {
  const FailureCase& c = GetParam();
  for (const bool check : {false, true}) {
    RegisterBench b;
    // The registers all hold different values other than zero, so a write of any other value to
    // one of them shows in the comparison.
    b.SetMs({11, 12, 13, 14});
    b.SetWm(kW, "world");
    b.SetWm(kV, "value");
    const ScriptRegisters before = b.Registers();
    // Taken before the run, because the report moves the cursor on.
    const int row = b.sys.console.cursor.row;
    EXPECT_FALSE(b.Run(c.keyword, c.operand, check)) << c.keyword << " " << c.operand;
    EXPECT_EQ(b.sys.script.error, 1);
    EXPECT_TRUE(SameRegisters(b.Registers(), before)) << c.keyword << " " << c.operand;
    int report = row;
    if (c.message != nullptr) {
      EXPECT_EQ(b.Row(row), std::string("     ") + c.message) << c.keyword << " " << c.operand;
      // The reader's own line comes first and pushes the report one row down.
      report = row + 1;
    }
    // The keyword runs straight into the text with no blank between them, and the test expects
    // exactly that.
    EXPECT_EQ(b.Row(report), std::string("     ") + c.keyword + "mistake is found in the command")
        << c.operand;
    // Column 5 is the first letter of the keyword, behind the five blanks.
    EXPECT_EQ(b.Attr(report, 5), 0x40) << "black on red";
    EXPECT_EQ(b.Row(report + 1), "");
  }
}

// A name that is not declared, or that belongs to the other kind of register, is printed back as
// typed: LENWM "A,A" reports A because its second operand must be a WM register. Numbers above
// 65535, with stray characters or with no digits are improper figures. In DIVM "A,#0,Q,Z" the
// unknown Z is still reported, so a divisor of 0 does not cut the reading of the operands short.
// DVWM refuses a literal longer than the 40 bytes of a field.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTest,
    ::testing::Values(
        FailureCase{"SETM", "A", nullptr}, FailureCase{"SETM", "A,", nullptr},
        FailureCase{"SETM", "", nullptr}, FailureCase{"SETM", ",#1", nullptr},
        FailureCase{"SETM", "X,#1", "X"}, FailureCase{"SETM", "A,Y", "Y"},
        FailureCase{"SETM", "W,#1", "W"}, FailureCase{"ADDM", "A;#1", nullptr},
        FailureCase{"ADDM", "A,#65536", "figure is improper"},
        FailureCase{"SUBM", "A,#123456", "figure is improper"},
        FailureCase{"MULM", "A,#1x", "figure is improper"},
        FailureCase{"MULM", "A,#", "figure is improper"}, FailureCase{"DIVM", "A,#3,Q", nullptr},
        FailureCase{"DIVM", "A,#3,Q,", nullptr}, FailureCase{"DIVM", "A,#0,Q,Z", "Z"},
        FailureCase{"MEMAND", "A,#1,B", nullptr}, FailureCase{"MEMOR", "A,#1_x", nullptr},
        FailureCase{"MEMOR", "A,B;", nullptr}, FailureCase{"LENWM", "A,A", "A"},
        FailureCase{"LENWM", "A", nullptr}, FailureCase{"CNVWN", "A,W", "A"},
        FailureCase{"CNVNW", "A,", nullptr}, FailureCase{"CNVWC", "W;A", nullptr},
        FailureCase{"CNVCW", "A,Q", "Q"}, FailureCase{"KNJCHK", "W", nullptr},
        FailureCase{"ADDWM", "W", nullptr}, FailureCase{"ADDWM", "W,X", "X"},
        FailureCase{"WMBIN", "", nullptr}, FailureCase{"BINWM", "A", "A"},
        FailureCase{"MOVWM", "W", nullptr}, FailureCase{"MOVWM", "W,#1,'x'", nullptr},
        FailureCase{"MOVWM", "W,#1,'x',", nullptr}, FailureCase{"MOVWM", "W,#1,'x'y,#1", nullptr},
        FailureCase{"MOVWM", "W,#1,'abc", nullptr},
        FailureCase{"MOVWM", "W,#1,'#13,',#1", "figure is improper"},
        FailureCase{"MOVWM", "W,#1,V", nullptr}, FailureCase{"MOVWM", "W,#1,X,#1", "X"},
        FailureCase{"MOVWM", "W,#70000,V,#1", "figure is improper"},
        FailureCase{"DVWM", "W,#1,V", nullptr}, FailureCase{"DVWM", "W,#1", nullptr},
        FailureCase{"DVWM", "W,#1,'#256_'", nullptr},
        FailureCase{"DVWM", "W,#1,'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'", nullptr},
        FailureCase{"DVWM", "W,#1,V,", nullptr}));

// There is no result for V because it is only a source here: the test expects it unchanged.
struct TextCase {
  const char* keyword;
  std::string operand;
  std::uint16_t a_before;
  std::string w_before;
  std::string v_before;
  std::uint16_t a_after;
  std::string w_after;
};

class TextRegisterTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRegisterTest, ComputesAndChangesNothingInTheCheckPass) {
  const TextCase& c = GetParam();
  for (const bool check : {false, true}) {
    RegisterBench b;
    b.M(kA) = c.a_before;
    // B is 3 in each row; the rows that name B as an operand use it as a position or a field.
    b.M(kB) = 3;
    b.SetWm(kW, c.w_before);
    b.SetWm(kV, c.v_before);
    const ScriptRegisters before = b.Registers();
    ASSERT_TRUE(b.Run(c.keyword, c.operand, check)) << c.keyword << " " << c.operand;
    if (check) {
      EXPECT_TRUE(SameRegisters(b.Registers(), before)) << c.keyword << " " << c.operand;
      // In the check pass the computed results do not apply; unchanged registers are all that is
      // asked.
      continue;
    }
    EXPECT_EQ(b.M(kA), c.a_after) << c.keyword << " " << c.operand;
    EXPECT_EQ(b.Wm(kW), c.w_after) << c.keyword << " " << c.operand;
    EXPECT_EQ(b.Wm(kV), c.v_before) << c.keyword << " " << c.operand;
    EXPECT_EQ(b.M(kB), 3);
  }
}

// Lengths chosen for the limits: 200 + 200 overflows a register, 255 fills one, 50 reaches into
// the second field of 40 bytes, and 40 fills one field exactly.
const std::string k200a(200, 'a');
const std::string k200b(200, 'b');
const std::string k255x(255, 'x');
const std::string k50x(50, 'x');
const std::string k40y(40, 'y');

// CNVWN gathers digits past other characters and stops after five: "ab12c34" gives 1234, "1234567"
// gives 12345, and "0a0b0c0d0e9" gives 0 because the 9 would be the sixth. Five digits above the
// range give 65535. CNVWC takes the first byte alone, and CNVCW the low byte of the number, so
// 0x1241 becomes "A" and 0 an empty text. KNJCHK looks only at the start of the text, so a
// two-byte character behind an "a" does not count.
INSTANTIATE_TEST_SUITE_P(
    Conversions, TextRegisterTest,
    ::testing::Values(TextCase{"LENWM", "A,W", 9, "hello", "", 5, "hello"},
                      TextCase{"LENWM", "A,W", 9, "", "", 0, ""},
                      TextCase{"LENWM", "A,W", 9, k255x, "", 255, k255x},
                      TextCase{"CNVWN", "W,A", 9, "ab12c34", "", 1234, "ab12c34"},
                      TextCase{"CNVWN", "W,A", 9, "99999", "", 65535, "99999"},
                      TextCase{"CNVWN", "W,A", 9, "65536", "", 65535, "65536"},
                      TextCase{"CNVWN", "W,A", 9, "65535", "", 65535, "65535"},
                      TextCase{"CNVWN", "W,A", 9, "1234567", "", 12345, "1234567"},
                      TextCase{"CNVWN", "W,A", 9, "no digits", "", 0, "no digits"},
                      TextCase{"CNVWN", "W,A", 9, "", "", 0, ""},
                      TextCase{"CNVWN", "W,A", 9, "0a0b0c0d0e9", "", 0, "0a0b0c0d0e9"},
                      TextCase{"CNVNW", "A,W", 0, "old", "", 0, "0"},
                      TextCase{"CNVNW", "A,W", 1200, "old", "", 1200, "1200"},
                      TextCase{"CNVNW", "A,W", 65535, "", "", 65535, "65535"},
                      TextCase{"CNVWC", "W,A", 9, "AB", "", 65, "AB"},
                      TextCase{"CNVWC", "W,A", 9, "", "", 0, ""},
                      TextCase{"CNVWC", "W,A", 9, "\x82\xA0", "", 0x82, "\x82\xA0"},  // hiragana a
                      TextCase{"CNVCW", "A,W", 65, "old", "", 65, "A"},
                      TextCase{"CNVCW", "A,W", 0x1241, "old", "", 0x1241, "A"},
                      TextCase{"CNVCW", "A,W", 0, "old", "", 0, ""},
                      TextCase{"KNJCHK", "W,A", 9, "\x82\xA0", "", 1, "\x82\xA0"},  // hiragana a
                      TextCase{"KNJCHK", "W,A", 9, "\x88\x9F", "", 1,
                               "\x88\x9F"},  // the kanji for Asia
                      TextCase{"KNJCHK", "W,A", 9, "a\x82\xA0", "", 0, "a\x82\xA0"},
                      TextCase{"KNJCHK", "W,A", 9, "\xB1", "", 0, "\xB1"},  // half-width katakana a
                      TextCase{"KNJCHK", "W,A", 9, "", "", 0, ""}));

// ADDWM cuts the result at 255 bytes, and a register added to itself is doubled once, not copied
// on from its own growing end. BINWM skips whatever is not 0 or 1 and makes a byte of every eight
// digits; a shorter rest counts as the low bits, so "101" gives 5. Eight zeros make a zero byte,
// which ends the text there: of the 24 digits only "A" can be read. It makes at most 28 bytes,
// though 240 digits would give 30.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextRegisterTest,
    ::testing::Values(TextCase{"ADDWM", "W,V", 0, "ab", "cd", 0, "abcd"},
                      TextCase{"ADDWM", "W,V", 0, "", "cd", 0, "cd"},
                      TextCase{"ADDWM", "W,V", 0, k200a, k200b, 0, k200a + std::string(55, 'b')},
                      TextCase{"ADDWM", "W,W", 0, "ab", "", 0, "abab"},
                      TextCase{"ADDWM", "W,W", 0, k200a, "", 0, std::string(255, 'a')},
                      TextCase{"WMBIN", "W", 0, "A", "", 0, "01000001,"},
                      TextCase{"WMBIN", "W", 0, "A\xFF", "", 0, "01000001,11111111,"},
                      TextCase{"WMBIN", "W", 0, "", "", 0, ""},
                      TextCase{"WMBIN", "W", 0, std::string(30, '\x80'), "", 0,
                               [] {
                                 std::string s;
                                 // Each byte takes nine characters, eight digits and a comma. 28
                                 // groups make 252 characters; a 29th would need 261 and no longer
                                 // fit, so it is left out whole.
                                 for (int i = 0; i < 28; ++i) s += "10000000,";
                                 return s;
                               }()},
                      TextCase{"BINWM", "W", 0, "01000001,", "", 0, "A"},
                      TextCase{"BINWM", "W", 0, "0100 0001 x 01000010", "", 0, "AB"},
                      TextCase{"BINWM", "W", 0, "101", "", 0, "\x05"},
                      TextCase{"BINWM", "W", 0, "01000001,1", "", 0, "A\x01"},
                      TextCase{"BINWM", "W", 0, "00000000", "", 0, ""},
                      TextCase{"BINWM", "W", 0, "010000010000000001000010", "", 0, "A"},
                      TextCase{"BINWM", "W", 0, "no bits", "", 0, ""},
                      TextCase{"BINWM", "W", 0, std::string(240, '1'), "", 0,
                               std::string(28, '\xFF')}));

// MOVWM's first number is the place in the target, the second the byte of the source, both from 1,
// with 0 taken as 1. "W,A,V,B" with A = 2 and B = 3 puts the "z" of "xyz" at place 2 of "abc". A
// place above 255 is taken as 255. For DVWM field n starts at byte (n - 1) * 40, so field 2
// follows the first 40 bytes. A source shorter than 40 bytes brings its zero along and ends the
// text; a full 40 bytes do not, and the ten "x" behind them remain.
INSTANTIATE_TEST_SUITE_P(
    Moves, TextRegisterTest,
    ::testing::Values(
        // One byte to a position: inside, just behind, further behind.
        TextCase{"MOVWM", "W,#3,'x',#1", 0, "ab", "", 0, "abx"},
        TextCase{"MOVWM", "W,#1,'xyz',#2", 0, "ab", "", 0, "yb"},
        TextCase{"MOVWM", "W,#4,'x',#1", 0, "ab", "", 0, "ab"},
        TextCase{"MOVWM", "W,#1,'x',,", 0, "ab", "", 0, "xb"},
        TextCase{"MOVWM", "W,#1,'xyz',#4", 0, "ab", "", 0, "ab"},
        TextCase{"MOVWM", "W,#0,'xyz',#0", 0, "ab", "", 0, "xb"},
        TextCase{"MOVWM", "W,#300,'x',#1", 0, "", "", 0, ""},
        TextCase{"MOVWM", "W,#300,'x',#1", 0, k255x, "", 0, k255x.substr(0, 254) + "x"},
        TextCase{"MOVWM", "W,A,V,B", 2, "abc", "xyz", 2, "azc"},
        TextCase{"MOVWM", "W,#1,V,,", 0, "abc", "xyz", 0, "xbc"},
        TextCase{"MOVWM", "W,#1,'#13_',#1", 0, "ab", "", 0, "\rb"},
        // The q-th byte alone, and the whole text.
        TextCase{"MOVWM", "W,,V,#2", 0, "ab", "hello", 0, "e"},
        TextCase{"MOVWM", "W,,V,#9", 0, "ab", "hello", 0, "ab"},
        TextCase{"MOVWM", "W,,V,,", 0, "ab", "hello", 0, "hello"},
        TextCase{"MOVWM", "W,,'hi#13_',,", 0, "abcdef", "", 0, "hi\r"},
        TextCase{"MOVWM", "W,,'',,", 0, "abcdef", "", 0, ""},
        TextCase{"MOVWM", "W,,W,,", 0, "same", "", 0, "same"},
        // Fields of 40 bytes.
        TextCase{"DVWM", "W,#1,'abc'", 0, "0123456789", "", 0, "abc"},
        TextCase{"DVWM", "W,#2,'abc'", 0, k50x, "", 0, std::string(40, 'x') + "abc"},
        TextCase{"DVWM", "W,#1,'" + k40y + "'", 0, k50x, "", 0, k40y + std::string(10, 'x')},
        TextCase{"DVWM", "W,#0,'a#13,b'", 0, "", "", 0, "a\r,b"},
        TextCase{"DVWM", "W,,'abc'", 0, "0123", "", 0, "abc"},
        TextCase{"DVWM", "W,#2,V,#1", 0, std::string(45, 'x'), "hello", 0,
                 std::string(40, 'x') + "hello"},
        TextCase{"DVWM", "W,#1,V,,", 0, "0123456789", "hello", 0, "hello"},
        TextCase{"DVWM", "W,A,V,B", 2, k50x, std::string(80, 'v') + "end", 2,
                 std::string(40, 'x') + "end"}));

// Field 6 starts at (6 - 1) * 40 = 200 and is the last one; higher numbers are brought down to it,
// as a field further on would run past the register.
TEST(DvwmTest, FieldSevenIsFieldSix) {
  RegisterBench b;
  ASSERT_TRUE(b.Run("DVWM", "W,#7,'abc'"));
  const std::uint8_t* w = WmRegister(b.sys, kW);
  EXPECT_EQ(w[0], 0) << "the text before field 6 stays empty";
  // Read straight from byte 200, since a read from the start stops at the zero in byte 0 and would
  // not see the field.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w + 200)), "abc");
  // With the fields before it filled, field 6 ends the text.
  b.SetWm(kW, std::string(230, 'x'));
  ASSERT_TRUE(b.Run("DVWM", "W,#9,'abc'"));
  EXPECT_EQ(b.Wm(kW), std::string(200, 'x') + "abc");
  // The three letters take bytes 200 to 202 and the zero takes 203, so 204 is the first byte that
  // must have kept its value.
  EXPECT_EQ(w[204], 'x') << "behind the source's zero nothing is written";
}

TEST(DvwmTest, AFortyByteSourceLeavesTheRestOfTheText) {
  RegisterBench b;
  b.SetWm(kW, std::string(100, 'x'));
  b.SetWm(kV, std::string(60, 'v'));
  // V holds 60 bytes but one field moves only 40. No zero is written behind them, so the 60 "x"
  // that follow stay part of the text.
  ASSERT_TRUE(b.Run("DVWM", "W,#1,V,#1"));
  EXPECT_EQ(b.Wm(kW), std::string(40, 'v') + std::string(60, 'x'));
}

TEST(DvwmTest, FromItsOwnFieldToAnother) {
  RegisterBench b;
  b.SetWm(kW, std::string(40, 'a') + std::string(40, 'b'));
  // The target comes first: field 2 is copied onto field 1 of the same register, and field 2 keeps
  // its own bytes.
  ASSERT_TRUE(b.Run("DVWM", "W,#1,W,#2"));
  EXPECT_EQ(b.Wm(kW), std::string(80, 'b'));
}

TEST(BinaryDigitsTest, WmbinAndBinwmGiveTheTextBack) {
  // No text is longer than 28 bytes, the most WMBIN can write out, and none holds a zero byte,
  // which would end it early. The bytes 7F and 01 show that leading zeros are written and read
  // back.
  for (const std::string& text : {std::string("A"), std::string("Hello, world"),
                                  std::string("\x82\xA0\x7F\x01"), std::string(28, '\xC3')}) {
    RegisterBench b;
    b.SetWm(kW, text);
    ASSERT_TRUE(b.Run("WMBIN", "W"));
    // Nine characters to a byte, so the 28-byte text becomes 252 and loses nothing.
    EXPECT_EQ(b.Wm(kW).size(), text.size() * 9);
    ASSERT_TRUE(b.Run("BINWM", "W"));
    EXPECT_EQ(b.Wm(kW), text);
  }
}

// Operands made of the bytes that mean something to the readers, in random
// order: every command either succeeds or fails with its report, never
// reads past its operand, and when it fails leaves every register as it
// was.
TEST(RegisterFuzzTest, RandomOperandsStayInsideTheOperand) {
  static const char* const kKeywords[] = {"SETM",   "ADDM",  "SUBM",  "MULM",  "DIVM",  "MEMAND",
                                          "MEMOR",  "LENWM", "CNVWN", "CNVNW", "CNVWC", "CNVCW",
                                          "KNJCHK", "ADDWM", "WMBIN", "BINWM", "MOVWM", "DVWM"};
  // Commas, number signs and underscores stand here more than once so that they are drawn more
  // often and more operands get past the first separator.
  static const char kAlphabet[] = "ABQRWV,,,##__;'H019f\x82x";
  // A fixed seed gives the same operands in every run, so a failure can be repeated.
  std::uint32_t seed = 2024;
  auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    // The lowest eight bits are dropped because in a generator of this kind, taken modulo a power
    // of two, the low bits repeat after a short cycle.
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  for (int round = 0; round < 4000; ++round) {
    RegisterBench b;
    // Q is 0, so a DIVM that draws it as divisor also takes the path for division by zero.
    b.SetMs({5, 3, 0, 9});
    b.SetWm(kW, "0123456789abcdef");
    b.SetWm(kV, "'#,_");
    std::string operand;
    const int length = next(16);
    // The -1 keeps the literal's closing zero out of the draw. Lengths run from 0 to 15, so empty
    // operands occur as well.
    for (int i = 0; i < length; ++i) operand += kAlphabet[next(sizeof kAlphabet - 1)];
    const char* keyword = kKeywords[next(std::size(kKeywords))];
    const bool check = next(2) == 1;
    const ScriptRegisters before = b.Registers();
    const int index = b.Add(keyword, operand);
    const int error = b.Call(index, check);
    const std::uint16_t start = b.sys.script.image.line_table[index];
    // The furthest place the readers may stop at; the parse position may reach it but not pass it.
    // Whatever follows in the image belongs to no operand of this command.
    const std::uint16_t end = static_cast<std::uint16_t>(start + 1 + operand.size());
    EXPECT_LE(b.sys.script.parse_position, end) << keyword << " \"" << operand << "\"";
    EXPECT_GE(b.sys.script.parse_position, start);
    // Fatal, since with another value the checks below would not know which rule applies.
    ASSERT_TRUE(error == 0 || error == 1) << keyword << " \"" << operand << "\"";
    if (error == 0) {
      EXPECT_EQ(b.sys.script.current_command, 0) << "StepDone";
    }
    // A failure at run time must leave the registers as they were too, so a command may not store
    // one result and then refuse a later operand.
    if (error != 0 || check) {
      EXPECT_TRUE(SameRegisters(b.Registers(), before)) << keyword << " \"" << operand << "\"";
    }
  }
}

// A program that uses the registers over several turns: the look-ups
// remembered from the first turns must not leak into a new image.
TEST(RegisterProgramTest, ANewImageUsesItsOwnDeclarations) {
  RegisterBench b;
  const int setm = b.Add("SETM", "B,#5");
  ASSERT_EQ(b.Call(setm), 0);
  // The second call runs the same line again, now with the operand's register already looked up
  // once.
  ASSERT_EQ(b.Call(setm), 0);
  EXPECT_EQ(b.M(kB), 5);

  // Image, loader flags and registers are replaced, but the bench and its system go on, so
  // anything remembered elsewhere about the old program is still there.
  ClearImage(b.sys.script.image);
  b.sys.script.loader = LoaderFlags{};
  b.sys.script.registers = ScriptRegisters{};
  // The SETM at the same offset, with B now the first register.
  b.Add("MEM", "B");
  b.Add("MEM", "A");
  b.Add("MEM", "Q");
  b.Add("MEM", "R,the remainder");
  b.Add("WMEM", "W");
  b.Add("WMEM", "V");
  // The same index is needed for the test to mean anything, because a remembered look-up can only
  // be mistaken for the new one if the command stands in the same place.
  ASSERT_EQ(b.Add("SETM", "B,#5"), setm);
  ASSERT_EQ(b.Call(setm), 0);
  // A look-up left over from the old image would have put the 5 into register 2, which is now A.
  EXPECT_EQ(b.M(1), 5);
  EXPECT_EQ(b.M(2), 0);
}

}  // namespace
}  // namespace kvt
