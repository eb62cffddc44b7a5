// Replays the committed fuzz corpus of the line, time and console commands
// through the fuzz target's own entry function.
#include <gtest/gtest.h>

#include "fuzz/script_commands_entry.h"
#include "support/fuzz_corpus.h"
#include "support/temp_directory.h"

namespace kvt {
namespace {

TEST(ScriptCommandsCorpusTest, EveryProgramChecksAndRunsWithoutAnImpossibleState) {
  test::TempDirectory dir;
  test::ReplayFuzzCorpus("script_commands", [&dir](const std::uint8_t* data, std::size_t size) {
    return fuzz::RunScriptCommandsInput(data, size, dir.path());
  });
}

}  // namespace
}  // namespace kvt
