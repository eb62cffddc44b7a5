// The time and console commands on faulty operands: operands of 255
// bytes, numbers beyond their limits, names nobody declared and names of
// the wrong kind of register. Each fails as a command fails, with the
// operand reader's message where it has one and then the keyword's report,
// in the check pass and when run alike, and changes no register, window,
// colour or setting; nothing is sent and no file stays open.
#include <gtest/gtest.h>

#include <string>

#include "fuzz/script_invariants.h"
#include "platform/file_slots.h"
#include "script/operands.h"
#include "script/script_bench.h"

namespace kvt::testing {
namespace {

// A program declaring M registers N and V, WM registers W and X and T
// registers S and E, all holding values.
struct FaultBench : ScriptBench {
  // Registers take their numbers from the order of these declarations, counted from 1 within each
  // kind: N and V are M registers 1 and 2, W and X are WM registers 1 and 2. The values set below
  // rely on that order. S is found at t[0] because the T array is indexed from 0.
  FaultBench() {
    Add("MEM", "N");
    Add("MEM", "V");
    Add("WMEM", "W");
    Add("WMEM", "X");
    Add("TIMEM", "S");
    Add("TIMEM", "E");
    MRegister(sys, 1) = 8;
    MRegister(sys, 2) = 3;
    // W is the faulty text behind the rows that name $W: 255 equal bytes with no separate fields,
    // which shows only when a command reads the register. X holds a text in the same form as the
    // KVMENU operands, and this test creates no file M.TXT for it to name.
    SetWm(1, std::string(255, '\xfe'));
    SetWm(2, "M.TXT-2-1-1-1-");
    sys.script.registers.t[0] = {.year = 2024, .month = 1, .day = 15, .hour = 10, .minute = 5};
  }
  // Copies the bytes and then a closing zero, so a text of 255 bytes fills 256 bytes of the
  // register. The length is not checked here; a caller must keep the text within the register.
  void SetWm(int r, const std::string& text) {
    std::uint8_t* wm = WmRegister(sys, r);
    for (std::size_t i = 0; i < text.size(); ++i) wm[i] = static_cast<std::uint8_t>(text[i]);
    wm[text.size()] = 0;
  }
};

constexpr int kLongest = 255;

// A text of 255 bytes: the start given, the rest filled with the byte.
std::string Long(const std::string& start, char fill) {
  // The start may be at most 255 bytes long, since the subtraction is unsigned and would wrap to a
  // huge count beyond that. Long("S,", 'E') gives the 2 bytes of the start and then 253 times E.
  return start + std::string(kLongest - start.size(), fill);
}

// One row of the table, tried once in the check pass and once as a run. Members a row leaves out
// keep their defaults, so a row without a message expects the keyword's report alone.
struct FaultCase {
  const char* keyword = nullptr;
  std::string operand{};
  // The line the operand reader printed before the report: "figure is
  // improper", or the name nobody declared; empty for none.
  std::string message{};
  // The operand itself is sound; only what it names, looked at when the
  // command runs, is faulty.
  bool fails_when_run_only = false;
};

// Must stand before kCases: both are built at start-up in the order written, and the rows copy
// this text.
const std::string kFigure = "figure is improper";

// A row's message tells which stage refuses the operand. TIME 256 is a number the reader accepts
// and the command refuses, so only the report comes; TIME 65536 is past the reader's limit and
// prints kFigure first. An undeclared name and a name of the wrong kind both come back as the name
// itself, cut to 21 characters: for "S," followed by 253 times E the message is 21 times E. The
// rows marked fails_when_run_only name a declared WM register, whose text matters only in a run.
const FaultCase kCases[] = {
    // Time registers.
    {.keyword = "SETTIME", .operand = "Q", .message = "Q"},
    {.keyword = "SETTIME", .operand = "N", .message = "N"},
    {.keyword = "SETTIME", .operand = "S,#65536,#1,#1,#1,#1", .message = kFigure},
    {.keyword = "SETTIME", .operand = "S,Q,#1,#1,#1,#1", .message = "Q"},
    {.keyword = "SETTIME", .operand = "S,W,#1,#1,#1,#1", .message = "W"},
    {.keyword = "SETTIME", .operand = "S,#1,#1,#1,#1"},
    {.keyword = "SETTIME", .operand = Long("S,#2024,#1,#1,#1,#", '9'), .message = kFigure},
    {.keyword = "SETTIME", .operand = Long("S", ',')},
    {.keyword = "SETTIME", .operand = Long("", 'S'), .message = Long("", 'S').substr(0, 21)},
    {.keyword = "ADDTIME", .operand = "S,#1,#1,#99999", .message = kFigure},
    {.keyword = "ADDTIME", .operand = "S,N,V,Q", .message = "Q"},
    {.keyword = "ADDTIME", .operand = "E,#1,X,#1", .message = "X"},
    {.keyword = "ADDTIME", .operand = "N,#1,#1,#1", .message = "N"},
    {.keyword = "ADDTIME", .operand = Long("S,#1,#1,#1", ',')},
    {.keyword = "CMPTIME", .operand = "S,Q", .message = "Q"},
    {.keyword = "CMPTIME", .operand = "W,S", .message = "W"},
    {.keyword = "CMPTIME", .operand = Long("S,", 'E'), .message = Long("", 'E').substr(0, 21)},
    {.keyword = "SUBTIME", .operand = "S,E,Q", .message = "Q"},
    {.keyword = "SUBTIME", .operand = "S,E,W", .message = "W"},
    {.keyword = "SUBTIME", .operand = "S,N,V", .message = "N"},
    {.keyword = "DISPTIME", .operand = "Q", .message = "Q"},
    {.keyword = "DISPTIME", .operand = "N;", .message = "N"},
    {.keyword = "WSTIME", .operand = "N,S,Y", .message = "N"},
    {.keyword = "WSTIME", .operand = "W,W,Y", .message = "W"},
    {.keyword = "WSTIME", .operand = "W,S,Z"},
    {.keyword = "WSTIME", .operand = Long("W,S,", 'Y')},
    {.keyword = "WEEK", .operand = "W", .message = "W"},
    {.keyword = "WEEK", .operand = "S", .message = "S"},
    {.keyword = "TIME", .operand = "256"},
    {.keyword = "TIME", .operand = "65536", .message = kFigure},
    {.keyword = "TIME", .operand = "#5", .message = kFigure},
    {.keyword = "TIME", .operand = Long("", '1'), .message = kFigure},
    // Console commands.
    {.keyword = "DISP", .operand = "ab#256_"},
    {.keyword = "DISP", .operand = "ab#13", .message = kFigure},
    {.keyword = "DISP", .operand = Long("", 'x') + "#65_"},
    {.keyword = "PRINTWM", .operand = "Q", .message = "Q"},
    {.keyword = "PRINTWM", .operand = "N", .message = "N"},
    {.keyword = "PRINTWM", .operand = Long("", 'W'), .message = Long("", 'W').substr(0, 21)},
    {.keyword = "PRINTM", .operand = "W", .message = "W"},
    {.keyword = "PRINTM", .operand = "Q;", .message = "Q"},
    {.keyword = "LPRNWM", .operand = "Q", .message = "Q"},
    {.keyword = "LPRNWM", .operand = "S", .message = "S"},
    {.keyword = "LOCATE", .operand = "#30"},
    {.keyword = "LOCATE", .operand = "#1,#1"},
    {.keyword = "LOCATE", .operand = "#30;#70000", .message = kFigure},
    {.keyword = "LOCATE", .operand = "Q;#1", .message = "Q"},
    {.keyword = "LOCATE", .operand = "#1;W", .message = "W"},
    {.keyword = "LOCATE", .operand = Long("#1;#", '2'), .message = kFigure},
    {.keyword = "COLOR", .operand = "#8"},
    {.keyword = "COLOR", .operand = "#x"},
    {.keyword = "COLOR", .operand = "Q", .message = "Q"},
    {.keyword = "COLOR", .operand = "W", .message = "W"},
    {.keyword = "INPUTWM", .operand = "Q", .message = "Q"},
    {.keyword = "INPUTWM", .operand = "N", .message = "N"},
    {.keyword = "INPUTWM", .operand = "W,#5", .message = kFigure},
    {.keyword = "INPUTWM", .operand = "W,65536", .message = kFigure},
    {.keyword = "INPUTWM", .operand = "W,5,X"},
    {.keyword = "INPUTWM", .operand = Long("W,5,", 'C')},
    {.keyword = "INPUTM", .operand = "W", .message = "W"},
    {.keyword = "INPUTM", .operand = "Q", .message = "Q"},
    {.keyword = "INPUTM", .operand = ""},
    {.keyword = "WIND", .operand = "1,2,3"},
    {.keyword = "WIND", .operand = "100,2,3,4,5,6"},
    {.keyword = "WIND", .operand = "1,2,3,4,5,x"},
    {.keyword = "WIND", .operand = "1,2,3,4,5,6,7"},
    {.keyword = "WIND", .operand = Long("1,2,3,4,5,6", '0')},
    {.keyword = "WINDDSP", .operand = "T-0-1-10-1-1-"},
    {.keyword = "WINDDSP", .operand = "T-23-1-10-1-1-"},
    {.keyword = "WINDDSP", .operand = "T-1-78-1-1-1-"},
    {.keyword = "WINDDSP", .operand = "T-1-1-78-1-1-"},
    {.keyword = "WINDDSP", .operand = "T-1-1-10-8-1-"},
    {.keyword = "WINDDSP", .operand = "T-1-1-10-1-8-"},
    {.keyword = "WINDDSP", .operand = "T-1-70-10-1-1-"},
    {.keyword = "WINDDSP", .operand = "Fourteen chars-1-1-10-1-1-"},
    {.keyword = "WINDDSP", .operand = Long("", 'T')},
    {.keyword = "WINDDSP", .operand = Long("T-1-1-10-1-", '1')},
    {.keyword = "WINDDSP", .operand = "$Q", .message = "Q"},
    {.keyword = "WINDDSP", .operand = "$N", .message = "N"},
    {.keyword = "WINDDSP", .operand = "$W", .fails_when_run_only = true},
    {.keyword = "KVMENU", .operand = "M.TXT-0-1-1-1-"},
    {.keyword = "KVMENU", .operand = "M.TXT-2-3-1-1-"},
    {.keyword = "KVMENU", .operand = "M.TXT-22-1-1-1-"},
    {.keyword = "KVMENU", .operand = "M.TXT-2-1-8-1-"},
    {.keyword = "KVMENU", .operand = "M.TXT-2-1-1-4-"},
    {.keyword = "KVMENU", .operand = "M.TXT,1234-2-1-1-1-"},
    {.keyword = "KVMENU", .operand = "ABCDEFGHIJKLMNOPQRSTU-2-1-1-1-"},
    {.keyword = "KVMENU", .operand = Long("M.TXT-2-1-1-", '1')},
    {.keyword = "KVMENU", .operand = "$Q", .message = "Q"},
    {.keyword = "KVMENU", .operand = "$S", .message = "S"},
    {.keyword = "KVMENU", .operand = "$W", .fails_when_run_only = true},
    {.keyword = "KVMENU", .operand = "$X", .fails_when_run_only = true},
};

// The report, byte for byte, and nothing else changed.
TEST(FaultyOperandsTest, FailWithTheirMessagesAndChangeNothing) {
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(std::string(c.keyword) + " \"" + c.operand + "\"");
    for (const bool check : {true, false}) {
      SCOPED_TRACE(check ? "check pass" : "run");
      // A fresh bench for each pass keeps the messages and register values of one from reaching
      // the other.
      FaultBench b;
      // The first message is expected on the row where the cursor stands before the call.
      const int row = b.sys.console.cursor.row;
      // Taken before the line is added, so neither adding it nor calling it may alter what
      // Settings compares.
      const fuzz::Settings before(b.sys);
      const std::uint8_t attribute = b.sys.console.current_attribute;
      const std::uint8_t colour = b.sys.console.program_colour;
      const bool hidden = b.sys.console.cursor_hidden;
      const int index = b.Add(c.keyword, c.operand);
      // The check pass does not judge the register's text, so it accepts the operand with 0. There
      // is no report to look for, and the rest of the body is for failures.
      if (check && c.fails_when_run_only) {
        EXPECT_EQ(b.Call(index, check), 0);
        continue;
      }
      EXPECT_EQ(b.Call(index, check), 1);
      // With a message the report moves one row down: SETTIME with Q puts "     Q" on the first
      // row and the report on the second, while SETTIME with four numbers puts the report on the
      // first.
      int report = row;
      if (!c.message.empty()) {
        EXPECT_EQ(b.Row(row), "     " + c.message);
        report = row + 1;
      }
      // Keyword and text run together with no space between them.
      EXPECT_EQ(b.Row(report),
                std::string("     ") + c.keyword + "mistake is found in the command");
      // An empty row below shows that nothing was printed after the report.
      EXPECT_EQ(b.Row(report + 1), "");
      // Gives null when the two agree, otherwise a text for the failure output, which is streamed
      // only when the assertion fails. The second Settings is a temporary gone after this line, so
      // that text must not belong to it.
      const char* changed = fuzz::SettingsChange(before, fuzz::Settings(b.sys));
      EXPECT_EQ(changed, nullptr) << changed;
      EXPECT_EQ(b.sys.console.current_attribute, attribute)
          << "every message restores the colour in force before it";
      EXPECT_EQ(b.sys.console.program_colour, colour);
      EXPECT_EQ(b.sys.console.cursor_hidden, hidden);
      EXPECT_TRUE(b.line.sent().empty());
      // A handle of 0 marks a closed slot, so a command that opened a file before it failed must
      // have closed it again.
      for (int slot = 0; slot < kFileSlotCount; ++slot) EXPECT_EQ(SlotHandle(b.sys, slot), 0);
    }
  }
}

}  // namespace
}  // namespace kvt::testing
