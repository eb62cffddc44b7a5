// Replays the committed fuzz corpus of the YMODEM header parser through the
// fuzz target's own entry function.
#include <gtest/gtest.h>

#include "fuzz/header_block_entry.h"
#include "support/fuzz_corpus.h"

namespace kvt {
namespace {

TEST(HeaderBlockCorpusTest, EveryBlockZeroParsesIntoTerminatedFieldsAndValidDates) {
  test::ReplayFuzzCorpus("header_block", &fuzz::RunHeaderBlockInput);
}

}  // namespace
}  // namespace kvt
