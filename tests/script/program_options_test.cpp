// The options cut off a program name, and the loader flags they set.
#include <gtest/gtest.h>

#include <string>

#include "script/program_options.h"
#include "script/script_bench.h"
#include "system/system.h"

namespace kvt::testing {
namespace {

// Builds the name as it was typed, before any cutting. The rest of the array is zero, and the text
// must be shorter than the array, as nothing here checks its size.
CurrentFileName Named(const std::string& text) {
  CurrentFileName name;
  name.name.fill(0);
  for (std::size_t i = 0; i < text.size(); ++i) name.name[i] = static_cast<std::uint8_t>(text[i]);
  name.length = static_cast<std::uint8_t>(text.size());
  return name;
}

// Reads up to the first zero and ignores the length field, which is why the test compares the
// length separately.
std::string Text(const CurrentFileName& name) {
  return std::string(reinterpret_cast<const char*>(name.name.data()));
}

TEST(ProgramOptionsTest, LettersAfterTheCommaAreCutOff) {
  struct Case {
    const char* typed;
    const char* name;
    bool keep;
    bool skip;
  };
  // Letters are read from the first comma on and reading stops at the first one that is no option:
  // in "DIAL,RXE" the X hides the E, and in "DIAL,B,R" the B hides the R. Small letters are no
  // options, and order and repeats do not matter. The name is cut at the comma in each case.
  const Case cases[] = {
      {"DIAL", "DIAL", false, false},
      {"DIAL,R", "DIAL", true, false},
      {"DIAL,E", "DIAL", false, true},
      {"DIAL,RE", "DIAL", true, true},
      {"DIAL,ER", "DIAL", true, true},
      {"DIAL,", "DIAL", false, false},
      {"DIAL,RXE", "DIAL", true, false},
      {"DIAL,r", "DIAL", false, false},
      {"DIAL,B,R", "DIAL", false, false},
      {"DIAL,ERE", "DIAL", true, true},
      {"A:\\PRG\\DIAL,E", "A:\\PRG\\DIAL", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CurrentFileName name = Named(c.typed);
    const ProgramOptions options = CutProgramOptions(name);
    EXPECT_EQ(Text(name), c.name);
    EXPECT_EQ(name.length, std::string(c.name).size());
    EXPECT_EQ(options.keep_registers, c.keep);
    EXPECT_EQ(options.skip_check, c.skip);
    // The cut must clear the option letters and not just shorten the length, or they would still
    // lie behind the name.
    for (std::size_t i = name.length; i < name.name.size(); ++i) EXPECT_EQ(name.name[i], 0) << i;
  }
}

TEST(ProgramOptionsTest, OptionEIsQuietOnlyForAChainedProgram) {
  ScriptBench b;
  // The last argument tells whether the program is chained. Without it, skip_check is set but
  // quiet stays 0.
  SetLoadOptions(b.sys, ProgramOptions{.keep_registers = false, .skip_check = true}, false);
  EXPECT_EQ(b.sys.script.loader.skip_check, 1);
  EXPECT_EQ(b.sys.script.loader.quiet, 0);
  EXPECT_EQ(b.sys.script.loader.keep_registers, 0);
  SetLoadOptions(b.sys, ProgramOptions{.keep_registers = true, .skip_check = true}, true);
  EXPECT_EQ(b.sys.script.loader.skip_check, 1);
  EXPECT_EQ(b.sys.script.loader.quiet, 1);
  EXPECT_EQ(b.sys.script.loader.keep_registers, 1);
  // The flags of the call before are still set here, so this shows that both are written back to 0
  // and not merely left alone.
  SetLoadOptions(b.sys, ProgramOptions{.keep_registers = true, .skip_check = false}, true);
  EXPECT_EQ(b.sys.script.loader.skip_check, 0);
  EXPECT_EQ(b.sys.script.loader.quiet, 0);
}

}  // namespace
}  // namespace kvt::testing
