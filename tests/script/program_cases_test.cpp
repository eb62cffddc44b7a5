// Every program case under tests/script/programs/ (program_case.h tells the
// format), each run on a fresh system; a case file that does not parse
// fails with its line, and so does every expectation that does not hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/program_case.h"
#include "script/program_case_run.h"

namespace kvt::testing {
namespace {

const std::filesystem::path kCaseFolder =
    std::filesystem::path(KVT_SOURCE_DIR) / "tests" / "script" / "programs";

// The case files' paths below the case folder, sorted.
std::vector<std::string> CaseFiles() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kCaseFolder, error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".case") {
      names.push_back(std::filesystem::relative(entry.path(), kCaseFolder).string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A test name from the case's path: its letters and digits, others as "_".
std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).replace_extension().string();
  std::replace_if(
      name.begin(), name.end(), [](char c) { return std::isalnum(c) == 0; }, '_');
  return name;
}

class ProgramCasesTest : public ::testing::TestWithParam<std::string> {};

// A wrong folder would run no case at all.
TEST(ProgramCaseFolderTest, IsFound) {
  EXPECT_FALSE(CaseFiles().empty()) << "no .case file under " << kCaseFolder;
}

TEST_P(ProgramCasesTest, HoldsWhenRun) {
  const std::filesystem::path path = kCaseFolder / GetParam();
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "cannot read " << path;
  const std::string text(std::istreambuf_iterator<char>(in), {});
  const ParsedCase parsed = ParseProgramCase(text, path.string());
  ASSERT_TRUE(parsed.value) << parsed.error;
  for (const CaseMismatch& m : RunProgramCase(*parsed.value)) {
    ADD_FAILURE_AT(path.c_str(), m.line) << m.message;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ProgramCasesTest, ::testing::ValuesIn(CaseFiles()), TestName);

}  // namespace
}  // namespace kvt::testing
