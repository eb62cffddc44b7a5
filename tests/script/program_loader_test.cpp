// The loader on real .PRG files: the line syntax, what is stored, the
// limits of the program image, and the window's texts for each outcome.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/file_slots.h"
#include "script/command_table.h"
#include "script/loader_bench.h"
#include "script/program_image.h"

namespace kvt::testing {
namespace {

using Lines = std::vector<std::string>;

// A window starts with kReading and goes on with the outcome. After success that is kCompleted and
// the bytes used, in five digits. After a bad line it is kErrorExists, then the number of commands
// stored before that line, its keyword and kPush on one row. Hence a first command that fails is
// reported as 00000.
const char kReading[] = "program is read";
const char kCompleted[] = "Program reading completion";
const char kErrorExists[] = "Error exists in the program";
const char kPush[] = "Please push the key to something";

// The operand stored for the command at index, as text.
std::string StoredOperand(const ScriptState& s, int index) {
  std::string text;
  // A stored operand ends at a zero byte. A command stored without an operand, such as CLS, has no
  // such byte of its own, so calling this for it would run on into the next command.
  for (int at = OperandOffset(s.image, index); s.image.buffer[at] != 0; ++at) {
    text.push_back(static_cast<char>(s.image.buffer[at]));
  }
  return text;
}

// The line table gives the offset at which a command starts in the buffer, and the first byte
// there is the command's number.
int StoredNumber(const ScriptState& s, int index) {
  return s.image.buffer[s.image.line_table[index]];
}

std::string Repeat(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

// n declarations of the keyword with the names <prefix>1 to <prefix>n.
std::string Declarations(const std::string& keyword, int n) {
  std::string out;
  // The names start with R whatever the keyword, so a file with both MEM and WMEM lines declares
  // the same names once in each kind.
  for (int i = 1; i <= n; ++i) out += keyword + " \"R" + std::to_string(i) + "\"\r\n";
  return out;
}

// A SEND line whose stored command takes size bytes (number, operand, zero);
// the line itself has size + 4 bytes before its CR.
std::string SendOfSize(int size) {
  // Two bytes of the size go to the command number and the closing zero, the rest to the letters.
  // Size 250 gives 248 letters and a line of 254 bytes, which the LF left from the line before
  // brings to the limit of 255. A size below 2 would turn into a huge length.
  return "SEND\"" + std::string(static_cast<std::size_t>(size - 2), 'a') + "\"\r\n";
}

// Stored, this takes 3 bytes: number, "0" and zero. They are part of the total in the success
// windows.
const char kEnd[] = "END \"0\"\r\n";

struct LoadCase {
  // Also becomes part of the test's name, so two cases must still differ once their blanks and
  // marks are replaced by underscores.
  const char* name;
  std::string file;
  // Decides more than the result: it also selects which screen is compared and whether a key read
  // is expected.
  bool loads;
  // The window's inner lines at the key wait (failure) or at the pause
  // before it closes (success). The load runs at start-up (no check pass).
  Lines window;
  // Optional look at the stored image, for what the window does not show; left null when the
  // window is enough.
  std::function<void(const ScriptState&)> check = nullptr;
};

// The totals can be worked out by hand. A SEND with one letter takes 3 bytes and END "0" another
// 3, which gives 00006. A declaration takes number, register number, name and zero: 48 MEM lines
// have 9 names of two letters and 39 of three, so 135 + 48 * 3 + 3 = 282. Limits are tested in
// pairs, the last value that fits and the first that does not.
const LoadCase kCases[] = {
    {"last END without CR",
     std::string("SEND \"a\"\r\nEND \"0\""),
     false,
     {kReading, "no END command", kPush}},
    {"line number, blanks and lower case",
     "  10 send \"x\"\r\nEND \"0\"\r\n",
     true,
     {kReading, kCompleted, "00006"},
     [](const ScriptState& s) {
       // The leading 10 takes no entry of its own: just SEND and END are counted, and the
       // lower-case keyword gives the same command number as SEND.
       EXPECT_EQ(s.image.count, 2);
       EXPECT_EQ(StoredNumber(s, 0), kCmdSend);
       EXPECT_EQ(StoredOperand(s, 0), "x");
     }},
    {"tab and LF before the keyword",
     "\t\nDISP \"x\"\r\n\tEND \"0\"\r\n",
     true,
     {kReading, kCompleted, "00006"}},
    {"keyword directly followed by a digit",
     "SEND2 \"x\"\r\nEND \"0\"\r\n",
     false,
     {kReading, kErrorExists, std::string("00000 SEND     ") + kPush}},
    {"keyword followed by a punctuation mark",
     "BZ\r\nSEND, \"x\"\r\nEND \"0\"\r\n",
     false,
     {kReading, kErrorExists, std::string("00001 SEND     ") + kPush}},
    {"keyword with a byte above z",
     "SE\x81ND \"x\"\r\nEND \"0\"\r\n",
     false,
     {kReading, kErrorExists, std::string("00000 SE     ") + kPush}},
    {"line starting with a mark names the last keyword",
     "BZ\r\n!x\r\nEND \"0\"\r\n",
     false,
     {kReading, kErrorExists, std::string("00001 BZ     ") + kPush}},
    {"unknown keyword",
     "BZ\r\nSENDX \"a\"\r\nEND \"0\"\r\n",
     false,
     {kReading, "", "SENDX", kErrorExists, std::string("00001 SENDX     ") + kPush}},
    {"comments and empty lines take no entry",
     ";note\r\n'note\r\n\r\n   \r\n20 ;numbered note\r\nSEND \"a\"\r\nEND \"0\"\r\n",
     true,
     {kReading, kCompleted, "00006"},
     [](const ScriptState& s) { EXPECT_EQ(s.image.count, 2); }},
    {"text after the closing quote",
     "SEND \"ab\" ; note \"cd\"\r\nEND \"0\"\r\n",
     true,
     {kReading, kCompleted, "00007"},
     [](const ScriptState& s) { EXPECT_EQ(StoredOperand(s, 0), "ab"); }},
    {"operand directly after the keyword",
     "SEND\"ab\"\r\nEND\"1\"\r\n",
     true,
     {kReading, kCompleted, "00007"},
     [](const ScriptState& s) { EXPECT_EQ(StoredOperand(s, 1), "1"); }},
    {"operand with Shift-JIS and blanks",
     "DISP \"\x93\xFA \x96{\"\r\nEND \"0\"\r\n",
     true,
     {kReading, kCompleted, "00010"},
     [](const ScriptState& s) { EXPECT_EQ(StoredOperand(s, 0), "\x93\xFA \x96{"); }},
    {"END without an operand",
     "SEND \"a\"\r\nEND\r\n",
     false,
     {kReading, "", "END", kErrorExists, std::string("00001 END     ") + kPush}},
    {"unterminated operand",
     "SEND \"abc\r\nEND \"0\"\r\n",
     false,
     {kReading, "", "SEND \"abc", kErrorExists, std::string("00000 SEND     ") + kPush}},
    {"the error line is the source line without its LF, cut to 21 bytes",
     "BZ\r\n\n   DISP  \"abcdefghijklmnopqrstuvwxyz\r\nEND \"0\"\r\n",
     false,
     {kReading, "", "   DISP  \"abcdefghijk", kErrorExists,
      std::string("00001 DISP     ") + kPush}},
    {"CLS with a quoted text stores CLS alone",
     "CLS \"abc\"\r\nEND \"0\"\r\n",
     true,
     {kReading, kCompleted, "00004"},
     [](const ScriptState& s) {
       EXPECT_EQ(StoredNumber(s, 0), kCmdCls);
       // The second command starts at offset 1, so CLS took a single byte and its quoted text was
       // dropped.
       EXPECT_EQ(s.image.line_table[1], 1);
     }},
    {"a command without operand needs no quotes",
     "RETURN\r\nBZ junk\r\nEND \"0\"\r\n",
     true,
     {kReading, kCompleted, "00005"}},
    {"Ctrl-Z ends the file",
     "SEND \"a\"\r\nEND \"0\"\r\n\x1a!!not a line\r\n",
     true,
     {kReading, kCompleted, "00006"}},
    {"Ctrl-Z before the last CR",
     "SEND \"a\"\r\nEND \"0\"\x1a\r\n",
     false,
     {kReading, "no END command", kPush}},
    {"only END", "END \"0\"\r\n", false, {kReading, "An effective command doesn't exist", kPush}},
    {"empty file", "", false, {kReading, "An effective command doesn't exist", kPush}},
    {"48 MEM lines",
     Declarations("MEM", 48) + kEnd,
     true,
     {kReading, kCompleted, "00282"},
     [](const ScriptState& s) {
       EXPECT_EQ(s.image.count, 49);
       // The byte after the command number is the register's number, counted from 1 in order of
       // declaration; END is the 49th entry.
       EXPECT_EQ(s.image.buffer[s.image.line_table[47] + 1], 48);
     }},
    {"a 49th MEM line",
     Declarations("MEM", 49) + kEnd,
     false,
     {kReading, "", "MEM \"R49\"", kErrorExists, std::string("00048 MEM     ") + kPush}},
    {"48 WMEM lines after 48 MEM lines",
     Declarations("MEM", 48) + Declarations("WMEM", 48) + kEnd,
     true,
     {kReading, kCompleted, "00561"}},
    {"a 49th WMEM line",
     Declarations("WMEM", 49) + kEnd,
     false,
     {kReading, "", "WMEM \"R49\"", kErrorExists, std::string("00048 WMEM     ") + kPush}},
    {"16 TIMEM lines",
     Declarations("TIMEM", 16) + kEnd,
     true,
     {kReading, kCompleted, "00090"},
     [](const ScriptState& s) { EXPECT_EQ(s.image.buffer[s.image.line_table[15] + 1], 16); }},
    {"a 17th TIMEM line",
     Declarations("TIMEM", 17) + kEnd,
     false,
     {kReading, "", "TIMEM \"R17\"", kErrorExists, std::string("00016 TIMEM     ") + kPush}},
    {"2047 commands",
     Repeat("BZ\r\n", 2046) + kEnd,
     true,
     {kReading, kCompleted, "02049"},
     [](const ScriptState& s) { EXPECT_EQ(s.image.count, 2047); }},
    {"a 2048th command",
     Repeat("BZ\r\n", 2047) + kEnd,
     false,
     {kReading, "", "END \"0\"", kErrorExists, std::string("02047 END     ") + kPush}},
    // Every line after the first begins with the LF of the CR LF before it.
    {"19,200 bytes",
     Repeat(SendOfSize(250), 76) + SendOfSize(197) + kEnd,
     true,
     {kReading, kCompleted, "19200"}},
    {"one byte beyond 19,200",
     Repeat(SendOfSize(250), 76) + SendOfSize(198) + kEnd,
     false,
     {kReading, "", "END \"0\"", kErrorExists, std::string("00077 END     ") + kPush}},
    {"a line of 255 bytes", SendOfSize(251) + kEnd, true, {kReading, kCompleted, "00254"}},
    {"a line of 255 bytes and the LF before it",
     "BZ\r\n" + SendOfSize(251) + kEnd,
     false,
     {kReading, kErrorExists, std::string("00001 BZ     ") + kPush}},
    {"a line of 256 bytes",
     SendOfSize(252) + kEnd,
     false,
     {kReading, kErrorExists, std::string("00000") + std::string(6, ' ') + kPush}},
};

class LoaderCaseTest : public ::testing::TestWithParam<LoadCase> {};

// The file is loaded in one call, and the window is judged afterwards from a screen captured on
// the way. Checks on the image come last, since they depend on what the load has left in the
// script state.
TEST_P(LoaderCaseTest, LoadsOrReports) {
  const LoadCase& c = GetParam();
  LoaderBench b;
  b.LoadAtStartup(c.file);
  EXPECT_EQ(b.running(), c.loads);
  EXPECT_EQ(b.console.reads, c.loads ? 0 : 1) << "one key is awaited after a failure";
  // A failed load stops for a key, so its window is taken as it stood at that read. A good load
  // reads no key, and the last grabbed screen is used instead.
  const Screen& shown = c.loads ? b.grabber.last : b.console.at_key;
  EXPECT_EQ(LoaderBench::WindowLines(shown), c.window);
  // Holds for both outcomes, so the error paths must release the file as well.
  EXPECT_EQ(SlotHandle(b.sys, kSlotLoader), 0) << "slot 0 is closed";
  if (c.check) c.check(b.sys.script);
}

// GoogleTest accepts just letters, digits and underscores in the name of a parameter case, and the
// names have to be unique. "last END without CR" becomes last_END_without_CR.
INSTANTIATE_TEST_SUITE_P(Files, LoaderCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) {
                           std::string name;
                           for (char c : std::string(info.param.name)) {
                             // The cast is needed because isalnum is undefined for a negative
                             // char.
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// The file with every CR LF written as LF alone, as Linux editors write it.
std::string WithLfAlone(const std::string& file) {
  std::string out;
  for (std::size_t i = 0; i < file.size(); ++i) {
    // A CR is dropped just when an LF follows it; a lone CR is kept. The length test comes before
    // the look at the next byte, so a CR at the end of the file is not read past.
    if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') continue;
    out.push_back(file[i]);
  }
  return out;
}

// A program written with LF alone loads as the same program with CR LF:
// the same image, the same report, the same line in an error report.
TEST(LoaderLineEndTest, LfAloneEndsALineAsCrLfDoes) {
  // Good and bad files are mixed on purpose, because the reports have to agree too. The last one
  // has one command too many, so the error count is compared after 2047 short lines.
  const std::string files[] = {
      std::string("SEND \"a\"\r\n") + kEnd,
      "  10 send \"x\"\r\n;note\r\n\r\nDISP \"\x93\xFA\"\r\nEND \"0\"\r\n",
      Declarations("MEM", 3) + "ADDM \"R1,#1\"\r\n" + kEnd,
      "BZ\r\nSENDX \"a\"\r\nEND \"0\"\r\n",    // an unknown keyword
      "SEND \"abc\r\nEND \"0\"\r\n",           // no closing quote
      std::string("SEND \"a\"\r\nEND \"0\""),  // no END: its line has no end
      Repeat("BZ\r\n", 2047) + kEnd,           // one command too many
  };
  for (const std::string& crlf : files) {
    // Cut to 40 bytes to keep the trace readable for the long repeated file; PrintToString makes
    // the line ends visible.
    SCOPED_TRACE(::testing::PrintToString(crlf.substr(0, 40)));
    // Two separate benches, so that nothing left by the first load can make the second look right.
    LoaderBench with_crlf;
    with_crlf.LoadAtStartup(crlf);
    LoaderBench with_lf;
    with_lf.LoadAtStartup(WithLfAlone(crlf));
    EXPECT_EQ(with_lf.running(), with_crlf.running());
    EXPECT_EQ(with_lf.sys.script.image.count, with_crlf.sys.script.image.count);
    EXPECT_EQ(with_lf.sys.script.image.used, with_crlf.sys.script.image.used);
    // The whole buffer is compared, after failed loads too, so what was stored before the bad line
    // must also agree.
    EXPECT_EQ(with_lf.sys.script.image.buffer, with_crlf.sys.script.image.buffer);
    const Screen& crlf_shown =
        with_crlf.running() ? with_crlf.grabber.last : with_crlf.console.at_key;
    const Screen& lf_shown = with_lf.running() ? with_lf.grabber.last : with_lf.console.at_key;
    EXPECT_EQ(LoaderBench::WindowLines(lf_shown), LoaderBench::WindowLines(crlf_shown));
  }
  // A file whose lines end with CR LF and some with LF alone reads too.
  LoaderBench mixed;
  // The lone LF in the middle is an empty line and takes no entry, which leaves two SEND and one
  // END.
  mixed.LoadAtStartup("SEND \"a\"\nSEND \"b\"\r\n\nEND \"0\"\n");
  EXPECT_TRUE(mixed.running());
  EXPECT_EQ(mixed.sys.script.image.count, 3);
}

}  // namespace
}  // namespace kvt::testing
