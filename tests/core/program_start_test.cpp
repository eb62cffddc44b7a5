// "Start of program" from F2 on real .PRG files: the name as typed or
// picked from the list, the options after the comma, the refusals, and a
// new program in place of one that runs.
#include "core/program_start.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/terminal_loop.h"
#include "tools/prompt_bench.h"

namespace kvt::testing {
namespace {

constexpr std::uint16_t kKeyF2 = 0x3C00;
constexpr const char* kTitle = " Input the program file name";

struct StartBench : PromptBench {
  StartBench() { FillTerminal(); }
  // F2, the name typed over the starting text, CR; then the terminal loop
  // until every key is taken and a few turns more for the program.
  void F2(std::string_view typed) {
    // Only queues the keys. Nothing happens until Run, so a test can add more keys or set a hook
    // first.
    keyboard.Type(kKeyF2);
    TypeName(typed);
  }
  void Run() {
    while (keyboard.left() > 0) {
      if (!TerminalTurn(sys)) machine.Idle();
    }
    // Taking the last key does not finish the program it started. These turns give a short one
    // time to reach its END, while an endless one is still running afterwards.
    for (int i = 0; i < 20; ++i) TerminalTurn(sys);
  }
  bool ScreenHas(const std::string& text) const {
    // Searches rows 0 to 23 and leaves out the bottom row of the 25. A text broken over two rows
    // is not found.
    for (int row = 0; row < 24; ++row) {
      if (Row(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

const std::string kShows = "DISP \"ran\"\r\nEND \"0\"\r\n";
// Passes the load but not the check pass: one label declared twice.
const std::string kTwoLabels = "LABEL \"TOP\"\r\nDISP \"ran\"\r\nLABEL \"TOP\"\r\nEND \"0\"\r\n";

// One start by name: the files put in the directory, the keys, and what must be true when Run is
// over. loaded is compared only when runs is true, and an empty message means that none is looked
// for.
struct StartCase {
  const char* name;
  std::map<std::string, std::string> files;
  std::string typed;
  std::vector<std::uint16_t> more_keys;  // after the name's CR
  bool runs;
  std::string loaded;    // the name the loader read
  bool keep_registers;   // "R" holds while the program runs
  std::string message;   // on the screen afterwards
  bool refused = false;  // the prompt said the name is wrong
};

class ProgramStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(ProgramStartTest, LoadsWhatTheNameSays) {
  const StartCase& c = GetParam();
  StartBench b;
  for (const auto& [name, contents] : c.files) b.dir.Write(name, contents);
  b.F2(c.typed);
  for (std::uint16_t k : c.more_keys) b.keyboard.Type(k);
  bool titled = false;
  bool refused = false;
  b.keyboard.on_take = [&](int number, std::uint16_t) {
    if (number == 3) titled = b.Text(0, 0, 28) == kTitle;
    // Looked for at every key taken, since the refusal may be gone by the end. It needs a key
    // after the refused name to be seen at all, which is why that case ends with Escape; the
    // Escape also closes the prompt.
    refused = refused || b.ScreenHas(" Input file name is wrong");
  };
  b.Run();
  EXPECT_TRUE(titled);
  EXPECT_EQ(refused, c.refused);
  // Read after Run, so the case with option R uses a program that jumps back to its label for ever
  // and is still running at this point.
  EXPECT_EQ(b.sys.script.loader.keep_registers, c.keep_registers ? 1 : 0);
  if (c.runs) {
    EXPECT_EQ(b.Name(), c.loaded);
    EXPECT_TRUE(b.ScreenHas("ran"));
  } else {
    // Covers a name that was refused, a file that is missing and a program stopped by the check
    // pass: in none of them may a single DISP have run.
    EXPECT_FALSE(b.running());
    EXPECT_FALSE(b.ScreenHas("ran"));
  }
  if (!c.message.empty()) {
    EXPECT_TRUE(b.ScreenHas(c.message)) << c.message;
  }
  EXPECT_FALSE(b.ScreenHas(kTitle)) << "the window is closed";
}

// The two cases on TWO.PRG use the same file and differ only in ",E", so the option alone decides
// whether the double label stops the program. In the list case MY* fits both MYA.PRG and MYB.TXT,
// and Enter must load the .PRG one.
INSTANTIATE_TEST_SUITE_P(
    Names, ProgramStartTest,
    ::testing::Values(
        StartCase{.name = "TypedAsIs",
                  .files = {{"MYPROG.PRG", kShows}},
                  .typed = "MYPROG",
                  .more_keys = {},
                  .runs = true,
                  .loaded = "MYPROG.PRG",
                  .keep_registers = false,
                  .message = ""},
        StartCase{.name = "PickedFromTheList",
                  .files = {{"MYA.PRG", kShows}, {"MYB.TXT", "x"}, {"OTHER.PRG", "y"}},
                  .typed = "MY*",
                  .more_keys = {kKeyEnter},
                  .runs = true,
                  .loaded = "MYA.PRG",
                  .keep_registers = false,
                  .message = ""},
        StartCase{.name = "ExtensionRefused",
                  .files = {{"MY.PRG", kShows}},
                  .typed = "MY.PRG",
                  .more_keys = {kKeyEsc},
                  .runs = false,
                  .loaded = "",
                  .keep_registers = false,
                  .message = "",
                  .refused = true},
        StartCase{.name = "MissingFile",
                  .files = {},
                  .typed = "NOFILE",
                  .more_keys = {},
                  .runs = false,
                  .loaded = "",
                  .keep_registers = false,
                  .message = " Error in operation of file"},
        StartCase{.name = "CheckPassFails",
                  .files = {{"TWO.PRG", kTwoLabels}},
                  .typed = "TWO",
                  .more_keys = {},
                  .runs = false,
                  .loaded = "",
                  .keep_registers = false,
                  .message = ""},
        StartCase{.name = "OptionESkipsTheCheckPass",
                  .files = {{"TWO.PRG", kTwoLabels}},
                  .typed = "TWO,E",
                  .more_keys = {},
                  .runs = true,
                  .loaded = "TWO.PRG",
                  .keep_registers = false,
                  .message = ""},
        StartCase{
            .name = "OptionRKeepsTheRegisters",
            .files = {{"MYPROG.PRG", "LABEL \"L\"\r\nDISP \"ran\"\r\nGOTO \"L\"\r\nEND \"0\"\r\n"}},
            .typed = "MYPROG,R",
            .more_keys = {},
            .runs = true,
            .loaded = "MYPROG.PRG",
            .keep_registers = true,
            .message = ""}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST(ProgramStartCancelTest, EscapeGivesTheTerminalBackUntouched) {
  StartBench b;
  // Taken before F2 is queued, so the comparison covers the opening of the prompt as well as its
  // closing.
  const ScreenSnapshot before = b.Snapshot();
  b.keyboard.Type(kKeyF2);
  b.keyboard.Type(kKeyEsc);
  b.Run();
  ExpectSameScreen(before, b.Snapshot());
  EXPECT_FALSE(b.running());
}

TEST(ProgramStartCancelTest, ANewProgramTakesThePlaceOfTheRunningOne) {
  StartBench b;
  // Jumps back to its own label without end, so it cannot stop by itself during the extra turns of
  // Run.
  b.dir.Write("LOOP.PRG", "LABEL \"L\"\r\nGOTO \"L\"\r\nEND \"0\"\r\n");
  b.dir.Write("NEXT.PRG", "DISP \"next\"\r\nEND \"0\"\r\n");
  b.F2("LOOP");
  b.Run();
  // Without a program still running here, the second F2 would be an ordinary start and prove
  // nothing about replacing one.
  ASSERT_TRUE(b.running());
  b.F2("NEXT");
  b.Run();
  EXPECT_TRUE(b.ScreenHas("next"));
  // LOOP would still be running if it had been kept or taken up again after NEXT.
  EXPECT_FALSE(b.running()) << "NEXT ended with its END";
}

}  // namespace
}  // namespace kvt::testing
