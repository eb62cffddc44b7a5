// Replays the committed fuzz corpus of the key file parser through the fuzz
// target's own entry function.
#include <gtest/gtest.h>

#include "fuzz/keyfile_entry.h"
#include "support/fuzz_corpus.h"

namespace kvt {
namespace {

TEST(KeyFileCorpusTest, EveryInputGivesEventsOrOneError) {
  test::ReplayFuzzCorpus("keyfile_fuzz", fuzz::RunKeyFileInput);
}

}  // namespace
}  // namespace kvt
