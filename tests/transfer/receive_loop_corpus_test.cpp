// Replays the committed fuzz corpus of the binary download through the
// fuzz target's own entry function.
#include <gtest/gtest.h>

#include "fuzz/receive_loop_entry.h"
#include "support/fuzz_corpus.h"
#include "support/temp_directory.h"

namespace kvt {
namespace {

TEST(ReceiveLoopCorpusTest, EveryInputEndsCleanlyInsideItsDirectory) {
  test::TempDirectory dir;
  test::ReplayFuzzCorpus("receive_loop", [&dir](const std::uint8_t* data, std::size_t size) {
    return fuzz::RunReceiveLoopInput(data, size, dir.path());
  });
}

}  // namespace
}  // namespace kvt
