// The program named on the command line, looked for before start-up:
// which name the record gets, and whether a name the user typed is found,
// missing or too long. The default AUTOEXEC.PRG is never asked for.
#include "core/startup_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/startup_rig.h"

namespace kvt::testing {
namespace {

// What one lookup returned, the name it left in the record, and whether it left a file error or an
// open slot behind.
struct Looked {
  NamedProgram result = NamedProgram::kNone;
  std::string name;
  bool errors_left = false;
  bool slot_left_open = false;
};
// The rig's hook is a plain function pointer and cannot capture, so LookFirst reaches the current
// case's result through this. It must be set before Start.
Looked* g_looked = nullptr;

// Looks before start-up, as kvt does before it takes the screen.
void LookFirst(System& sys) {
  g_looked->result = FindNamedProgram(sys);
  g_looked->name = FieldText(sys.platform.current_file_name.name);
  for (std::uint8_t flag : sys.platform.file_error_flags) g_looked->errors_left |= flag != 0;
  g_looked->slot_left_open = sys.platform.file_slots[0] != 0;
}

TEST(FindNamedProgramTest, TellsFoundMissingAndTooLongApart) {
  // The record's name field takes 58 bytes: 53 characters, ".PRG" and the terminator fill it
  // exactly, 54 are one too many.
  const std::string longest(53, 'N');
  const std::string too_long(54, 'N');
  // Arguments are joined without a blank, so "DE" and "MO" give DEMO. A name that is too long
  // leaves the default in the record.
  const struct {
    std::vector<std::string> arguments;
    NamedProgram result;
    std::string name;
  } cases[] = {
      {.arguments = {}, .result = NamedProgram::kNone, .name = "AUTOEXEC.PRG"},
      {.arguments = {"   "}, .result = NamedProgram::kNone, .name = "AUTOEXEC.PRG"},
      {.arguments = {"DEMO"}, .result = NamedProgram::kFound, .name = "DEMO.PRG"},
      {.arguments = {"DEMO.PRG"}, .result = NamedProgram::kFound, .name = "DEMO.PRG"},
      {.arguments = {"demo.prg"}, .result = NamedProgram::kFound, .name = "demo.prg"},
      {.arguments = {"DE", "MO"}, .result = NamedProgram::kFound, .name = "DEMO.PRG"},
      {.arguments = {"NOSUCH"}, .result = NamedProgram::kMissing, .name = "NOSUCH.PRG"},
      {.arguments = {"NOSUCH.PRG"}, .result = NamedProgram::kMissing, .name = "NOSUCH.PRG"},
      {.arguments = {"DEMO.TXT"}, .result = NamedProgram::kMissing, .name = "DEMO.TXT.PRG"},
      {.arguments = {longest}, .result = NamedProgram::kFound, .name = longest + ".PRG"},
      {.arguments = {too_long}, .result = NamedProgram::kTooLong, .name = "AUTOEXEC.PRG"},
      {.arguments = {too_long + ".PRG"}, .result = NamedProgram::kTooLong, .name = "AUTOEXEC.PRG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
    Looked looked;
    g_looked = &looked;
    StartupRig rig;
    rig.dir.Write("DEMO.PRG", "END \"\"\r\n");
    // Present so that DEMO.TXT is reported missing only because ".PRG" is added to it. No
    // AUTOEXEC.PRG is written, yet the default name gives kNone, not kMissing.
    rig.dir.Write("DEMO.TXT", "not a program");
    rig.dir.Write(longest + ".PRG", "END \"\"\r\n");
    rig.before_start = LookFirst;
    // Start-up succeeds in every case, even when the named program is missing or refused.
    ASSERT_TRUE(rig.Start(c.arguments));
    EXPECT_EQ(looked.result, c.result);
    EXPECT_EQ(looked.name, c.name);
    EXPECT_FALSE(looked.errors_left);
    EXPECT_FALSE(looked.slot_left_open);
    // The result goes out of scope here, so the pointer must not outlive it.
    g_looked = nullptr;
  }
}

}  // namespace
}  // namespace kvt::testing
