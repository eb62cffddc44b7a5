// Replays the committed fuzz corpus of the terminal output engine through
// the fuzz target's own entry function.
#include <gtest/gtest.h>

#include "fuzz/terminal_output_entry.h"
#include "support/fuzz_corpus.h"

namespace kvt {
namespace {

TEST(TerminalOutputCorpusTest, EveryInputKeepsTheConsoleSound) {
  test::ReplayFuzzCorpus("terminal_output", fuzz::RunTerminalOutputInput);
}

}  // namespace
}  // namespace kvt
