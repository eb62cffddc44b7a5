// Replays the committed fuzz corpus of the program loader through the fuzz
// target's own entry function.
#include <gtest/gtest.h>

#include "fuzz/prg_loader_entry.h"
#include "support/fuzz_corpus.h"
#include "support/temp_directory.h"

namespace kvt {
namespace {

TEST(PrgLoaderCorpusTest, EveryInputLeavesALoadOrNothingThatRuns) {
  test::TempDirectory dir;
  test::ReplayFuzzCorpus("prg_loader", [&dir](const std::uint8_t* data, std::size_t size) {
    return fuzz::RunPrgLoaderInput(data, size, dir.path());
  });
}

}  // namespace
}  // namespace kvt
