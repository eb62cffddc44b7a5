// Replays a committed fuzz corpus through its fuzz target's own entry
// function, so every build checks what the fuzzer once found: each file of
// fuzz/corpus/NAME is one input, and the entry returns nullptr when its
// checks held, else what went wrong.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace kvt::test {

using FuzzEntry = std::function<const char*(const std::uint8_t* data, std::size_t size)>;

// Fails the test for every input whose checks failed, naming the file, and
// for a corpus that is missing or empty.
inline void ReplayFuzzCorpus(const std::string& name, const FuzzEntry& entry) {
  const std::filesystem::path corpus =
      std::filesystem::path(KVT_SOURCE_DIR) / "fuzz" / "corpus" / name;
  ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
  int replayed = 0;
  for (const auto& file : std::filesystem::directory_iterator(corpus)) {
    if (!file.is_regular_file()) continue;
    std::ifstream in(file.path(), std::ios::binary);
    EXPECT_TRUE(in) << file.path().filename() << " cannot be read";
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const char* problem = entry(bytes.data(), bytes.size());
    EXPECT_EQ(problem, nullptr) << file.path().filename() << ": " << (problem ? problem : "");
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << "the corpus is empty";
}

}  // namespace kvt::test
