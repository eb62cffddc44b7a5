// EXE on its operands: the literal command line up to the comma or a WM
// register's text, and the one letter that chooses the child mode.
#include "script/system_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "script/script_bench.h"

namespace kvt::testing {
namespace {

struct ExeCase {
  const char* operand;
  int check_error;  // what the check pass gives
};

TEST(ExeTest, TheCheckPassTakesTheFourLettersAndRefusesTheRest) {
  const std::string longest(43, 'x');
  const std::string too_long(44, 'x');
  const std::string with_longest = longest + ",R";
  const std::string with_too_long = too_long + ",R";
  const ExeCase cases[] = {
      {"ls -l,R", 0},
      {"ls -l,r", 0},
      {"ls -l,W", 0},
      {"ls -l,w", 0},
      {",R", 0},  // the interactive interpreter
      {with_longest.c_str(), 0},
      {"$W,w", 0},
      {"$W", 0},  // no comma after the register: ends quietly when it runs
      {"ls -l", 1},
      {"ls -l,", 1},
      {"ls -l,X", 1},
      {"ls -l,RW", 1},
      {"ls -l,R ", 1},
      {with_too_long.c_str(), 1},
      {"$W,", 1},
      {"$W,x", 1},
      {"$NONE,R", 1},
      {"", 1},
  };
  for (const ExeCase& c : cases) {
    SCOPED_TRACE(c.operand);
    ScriptBench b;
    b.Add("WMEM", "W");
    const int exe = b.Add("EXE", c.operand);
    EXPECT_EQ(b.Call(exe, true), c.check_error);
  }
}

}  // namespace
}  // namespace kvt::testing
