// Replays the committed fuzz corpus of the program loader through the fuzz
// target's own entry function, so every build checks it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/prg_loader_entry.h"
#include "support/temp_directory.h"

namespace kvt {
namespace {

TEST(PrgLoaderCorpusTest, EveryInputLeavesALoadOrNothingThatRuns) {
  const std::filesystem::path corpus =
      std::filesystem::path(KVT_SOURCE_DIR) / "fuzz" / "corpus" / "prg_loader";
  ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
  test::TempDirectory dir;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const char* problem = fuzz::RunPrgLoaderInput(bytes.data(), bytes.size(), dir.path());
    EXPECT_EQ(problem, nullptr) << entry.path().filename() << ": " << (problem ? problem : "");
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << "the corpus is empty";
}

}  // namespace
}  // namespace kvt
