// Files far beyond what a program may hold: the loader stops at the first
// limit it meets with the load error report, and nothing runs. (How long
// such a load takes is measured in bench/prg_loader_bench.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/loader_bench.h"

namespace kvt::testing {
namespace {

constexpr std::size_t kTenMiB = 10u << 20;

std::string Fill(const std::string& unit) {
  std::string out;
  out.reserve(kTenMiB + unit.size());
  while (out.size() < kTenMiB) out += unit;
  return out;
}

TEST(LargeProgramTest, TenMebibytesOfCommandsStopAtTheLineTable) {
  LoaderBench b;
  b.LoadAtStartup(Fill("SEND \"x\"\r\n"));
  EXPECT_FALSE(b.running());
  const std::vector<std::string> lines = LoaderBench::WindowLines(b.console.at_key);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "SEND \"x\"");
  EXPECT_EQ(lines[3], "Error exists in the program");
  EXPECT_EQ(lines[4], "02047 SEND     Please push the key to something");
}

TEST(LargeProgramTest, TenMebibytesWithoutALineEndStopAtTheLineBuffer) {
  LoaderBench b;
  b.LoadAtStartup("BZ\r\n" + Fill("a"));
  EXPECT_FALSE(b.running());
  const std::vector<std::string> lines = LoaderBench::WindowLines(b.console.at_key);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Error exists in the program");
  EXPECT_EQ(lines[2], "00001 BZ     Please push the key to something");
}

TEST(LargeProgramTest, TenMebibytesOfNotesAreReadToTheEnd) {
  LoaderBench b;
  b.LoadAtStartup(Fill("; a note that takes no entry\r\n") + "BZ\r\nEND \"0\"\r\n");
  EXPECT_TRUE(b.running());
  EXPECT_EQ(b.sys.script.image.count, 2);
}

}  // namespace
}  // namespace kvt::testing
