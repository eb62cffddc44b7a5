// The program case format read and run: what a case file states reaches
// the case as bytes, a text outside the format is refused with its file and
// line, and a case whose expectations do not hold is reported at the lines
// that stated them.
#include "script/program_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/program_case_run.h"

namespace kvt::testing {
namespace {

// Keeps the order in which the mismatches were reported and any line named twice, so a test that
// compares the result also checks order and repeats.
std::vector<int> MismatchLines(const std::vector<CaseMismatch>& mismatches) {
  std::vector<int> lines;
  lines.reserve(mismatches.size());
  for (const CaseMismatch& m : mismatches) lines.push_back(m.line);
  return lines;
}

// A parse failure is recorded with the parser's own message but does not stop the test: the
// function returns a value, so it cannot use a fatal ASSERT, and it hands back a default
// ProgramCase instead. Checks after it may then fail as well; the first failure names the cause.
ProgramCase MustParse(const std::string& text) {
  ParsedCase parsed = ParseProgramCase(text, "t.case");
  EXPECT_TRUE(parsed.value) << parsed.error;
  return parsed.value.value_or(ProgramCase{});
}

TEST(ProgramCaseTest, BlocksEndTheirLinesWithCrLfAndEscapesGiveTheirBytes) {
  const ProgramCase c = MustParse(
      "# a note\n"
      "program:\n"
      "  SEND \"a#13_\"\n"
      "\n"
      "  END \"0\"\n"
      "\n"
      "file IN.TXT = one<CR><LF>two<82 A0><LT>\n"
      "keys at 2s: y<CR>\n"
      "line: OK<CR><LF>\n"
      "expect end\n"
      "expect register N = 65535\n"
      "expect wm W =\n"
      "expect row 25 = a <LT> b\n"
      "expect file OUT.TXT:\n"
      "  x<TAB>\n"
      "expect file GONE.TXT absent\n");
  // The two blanks of indentation are gone and each line of the block ends with CR LF. The empty
  // line between the two commands stays as an empty line, while the one after END is not part of
  // the program. "#13_" comes through as typed, because it is an escape of the program's language
  // and not of the case format.
  EXPECT_EQ(c.program, "SEND \"a#13_\"\r\n\r\nEND \"0\"\r\n");
  ASSERT_EQ(c.files.size(), 1u);
  EXPECT_EQ(c.files[0].name, "IN.TXT");
  // A one-line value gets no line ending of its own, so the text stops at the last escape. One
  // pair of angle brackets may hold several hex bytes: <82 A0> gives two.
  EXPECT_EQ(c.files[0].contents, "one\r\ntwo\x82\xA0<");
  ASSERT_EQ(c.keys.size(), 1u);
  // Times are kept in milliseconds, so "2s" becomes 2000; the "line:" entry below states no time
  // and gets 0.
  EXPECT_EQ(c.keys[0].at_ms, 2000);
  EXPECT_EQ(c.keys[0].bytes, "y\r");
  ASSERT_EQ(c.line.size(), 1u);
  EXPECT_EQ(c.line[0].at_ms, 0);
  EXPECT_EQ(c.line[0].bytes, "OK\r\n");
  EXPECT_EQ(c.outcome, CaseOutcome::kEnd);
  // Lines are counted from 1 with notes and empty lines included, which makes "expect end" the
  // tenth.
  EXPECT_EQ(c.outcome_line, 10);
  // The outcome is held apart from the list: of the six "expect" directives, five land here.
  ASSERT_EQ(c.expectations.size(), 5u);
  EXPECT_EQ(c.expectations[0].kind, ExpectKind::kRegister);
  EXPECT_EQ(c.expectations[0].name, "N");
  EXPECT_EQ(c.expectations[0].value, 65535);
  EXPECT_EQ(c.expectations[1].kind, ExpectKind::kWm);
  // Nothing behind the "=" is a real expectation, that the register is empty, and not a malformed
  // line.
  EXPECT_EQ(c.expectations[1].text, "");
  EXPECT_EQ(c.expectations[2].row, 25);
  EXPECT_EQ(c.expectations[2].text, "a < b");
  EXPECT_EQ(c.expectations[3].kind, ExpectKind::kFile);
  EXPECT_EQ(c.expectations[3].name, "OUT.TXT");
  EXPECT_EQ(c.expectations[3].text, "x\t\r\n");
  EXPECT_EQ(c.expectations[3].line, 14);
  EXPECT_EQ(c.expectations[4].kind, ExpectKind::kFileAbsent);
  EXPECT_EQ(c.expectations[4].name, "GONE.TXT");
}

// The error is the whole message, with file name and line, and is compared as a whole.
struct RefusedCase {
  const char* text;
  const char* error;
};

TEST(ProgramCaseTest, TextOutsideTheFormatIsRefusedWithItsFileAndLine) {
  // The plain text from which the refused ones differ by a small change. It has to parse, or a
  // refusal below could come from the common part and prove nothing about the change.
  const std::string ok = "program:\n  END \"0\"\nexpect end\n";
  // The line in the message is that of the offending directive, with two special cases. A missing
  // outcome belongs to no line and is reported at 0, and an empty block is reported at the line
  // that opened it. The last row writes the program's name in small letters and is still refused,
  // so the comparison ignores case.
  const RefusedCase rows[] = {
      {.text = "program:\n  END \"0\"\nexpect end\nexpect screen = x\n",
       .error = "t.case:4: unknown expectation \"expect screen = x\""},
      {.text = "program:\n  END \"0\"\nsend: x\nexpect end\n",
       .error = "t.case:3: unknown directive \"send: x\""},
      {.text = "program:\n  DISP \"<CX>\"\nexpect end\n",
       .error = "t.case:2: bad <...> escape in \"DISP \"<CX>\"\""},
      {.text = "program:\n  END \"0\"\n expect end\n",
       .error = "t.case:3: an indented line outside a block"},
      {.text = "program:\n  END \"0\"\nexpect row 26 = x\nexpect end\n",
       .error = "t.case:3: rows are 1 to 25"},
      {.text = "program:\n  END \"0\"\nexpect register N = 65536\nexpect end\n",
       .error = "t.case:3: a register holds 0 to 65535"},
      {.text = "program:\n  END \"0\"\nkeys at 5m: x\nexpect end\n",
       .error = "t.case:3: a time needs ms or s"},
      {.text = "program:\n  END \"0\"\nexpect end\nexpect error\n",
       .error = "t.case:4: a second outcome"},
      {.text = "program:\n  END \"0\"\n",
       .error = "t.case:0: neither \"expect end\" nor \"expect error\""},
      {.text = "program:\nexpect end\n", .error = "t.case:1: a block with no indented lines"},
      {.text = "program:\n  END \"0\"\nfile autoexec.prg = x\nexpect end\n",
       .error = "t.case:3: the program itself is AUTOEXEC.PRG"},
  };
  EXPECT_TRUE(ParseProgramCase(ok, "t.case").value);
  for (const RefusedCase& row : rows) {
    const ParsedCase parsed = ParseProgramCase(row.text, "t.case");
    EXPECT_FALSE(parsed.value) << row.text;
    EXPECT_EQ(parsed.error, row.error) << row.text;
  }
}

// The input holds all 256 byte values, so zero, CR and "<" itself must survive being written as
// escapes and read back.
TEST(ProgramCaseTest, EveryByteWrittenBackReadsAsItself) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(DecodeEscapes(EncodeEscapes(all)), all);
  // The round trip would hold for any reversible spelling; this fixes the spelling that a reader
  // of a failure message sees.
  EXPECT_EQ(EncodeEscapes("a<\r\x82"), "a<LT><CR><82>");
}

// A program that does a little of everything the runner compares.
const char kRunCase[] =
    "program:\n"                    // 1
    "  MEM \"N\"\n"                 // 2
    "  WMEM \"W\"\n"                // 3
    "  SETM \"N,#7\"\n"             // 4
    "  MOVWM \"W,,'hi',,\"\n"       // 5
    "  DISP \"shown\"\n"            // 6
    "  SEND \"go#13_\"\n"           // 7
    "  END \"0\"\n"                 // 8
    "file KEEP.TXT = kept\n"        // 9
    "expect %s\n"                   // 10
    "expect register N = %s\n"      // 11
    "expect wm W = %s\n"            // 12
    "expect row 1 = %s\n"           // 13
    "expect sent = %s\n"            // 14
    "expect file KEEP.TXT = %s\n";  // 15

std::string RunCaseText(const char* outcome, const char* n, const char* w, const char* row,
                        const char* sent, const char* file) {
  char text[1024];
  std::snprintf(text, sizeof text, kRunCase, outcome, n, w, row, sent, file);
  return text;
}

TEST(ProgramCaseRunTest, ACaseThatHoldsReportsNothing) {
  const ProgramCase c = MustParse(RunCaseText("end", "7", "hi", "shown", "go<CR>", "kept"));
  const std::vector<CaseMismatch> mismatches = RunProgramCase(c);
  // The streamed part is evaluated only when the expectation fails, and then the list has a first
  // element to read.
  EXPECT_TRUE(mismatches.empty()) << mismatches.front().line << ": " << mismatches.front().message;
}

TEST(ProgramCaseRunTest, EachWrongExpectationIsReportedAtItsLine) {
  const ProgramCase c = MustParse(RunCaseText("error", "8", "ho", "show", "go", "lost"));
  const std::vector<CaseMismatch> mismatches = RunProgramCase(c);
  EXPECT_EQ(MismatchLines(mismatches), (std::vector<int>{10, 11, 12, 13, 14, 15}));
  // The count must be a fatal check, since the lines below index into the list.
  ASSERT_EQ(mismatches.size(), 6u);
  EXPECT_EQ(mismatches[1].message, "register N is 7, expected 8");
  EXPECT_EQ(mismatches[2].message, "wm W is \"hi\", expected \"ho\"");
  // Bytes that do not print are shown as escapes, in the spelling the case file itself uses.
  EXPECT_EQ(mismatches[4].message, "what the line got is \"go<CR>\", expected \"go\"");
}

TEST(ProgramCaseRunTest, AnErrorEndKeepsTheRegistersAsTheFailingCommandFoundThem) {
  const ProgramCase c = MustParse(
      "program:\n"
      "  MEM \"N\"\n"
      "  SETM \"N,#3\"\n"
      "  GOTO \"NOWHERE\"\n"
      "  END \"0\"\n"
      "expect end\n"
      "expect register N = 3\n"
      "expect register M = 0\n");
  const std::vector<CaseMismatch> mismatches = RunProgramCase(c);
  EXPECT_EQ(MismatchLines(mismatches), (std::vector<int>{6, 8}));
  ASSERT_EQ(mismatches.size(), 2u);
  EXPECT_NE(mismatches[0].message.find("ended with an error"), std::string::npos);
  EXPECT_NE(mismatches[0].message.find("row 3 =  error!!"), std::string::npos)
      << mismatches[0].message;
  // An undeclared register is a mismatch of its own even though the case expects 0; it is not read
  // as a register holding zero.
  EXPECT_EQ(mismatches[1].message, "the program declares no MEM M");
}

TEST(ProgramCaseRunTest, AProgramThatNeverEndsIsStoppedAtTheLimit) {
  const ProgramCase c = MustParse(
      "program:\n"
      "  LABEL \"L\"\n"
      "  GOTO \"L\"\n"
      "  END \"0\"\n"
      "expect end\n");
  // The loop never reaches END. The message names the turns, so the 500 turns are used up before
  // the 1000 ms of fake time.
  const std::vector<CaseMismatch> mismatches = RunProgramCase(c, {.turns = 500, .fake_ms = 1000});
  ASSERT_EQ(mismatches.size(), 1u);
  EXPECT_EQ(mismatches[0].line, 5);
  // A search backwards that may start only at position 0 tests for a prefix, which leaves the rest
  // of the message free.
  EXPECT_EQ(mismatches[0].message.rfind("the program still runs after 500 turns", 0), 0u)
      << mismatches[0].message;
}

TEST(ProgramCaseRunTest, AProgramThatDoesNotLoadIsReported) {
  // The "program =" form gives the program's bytes exactly, here a single DISP line ended by a
  // bare CR.
  const ProgramCase c = MustParse("program = DISP \"x\"<CR>\nexpect end\n");
  const std::vector<CaseMismatch> mismatches = RunProgramCase(c);
  // Only the outcome line is reported, with the reason the program did not start.
  ASSERT_EQ(mismatches.size(), 1u);
  EXPECT_EQ(mismatches[0].line, 2);
  EXPECT_EQ(mismatches[0].message.rfind("the program did not start", 0), 0u);
}

}  // namespace
}  // namespace kvt::testing
