// The "ED12" line reader fed byte by byte: line ends, dropped control
// bytes, the 58-byte cut and the end after the twelfth line.
#include "tools/ed12_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fixture.h"

namespace kvt::testing {
namespace {

struct Ed12Case {
  const char* name;
  // The literals below convert without a length, so a 00h inside one would end the input there.
  std::string bytes;
  std::vector<std::string> lines;  // the first lines afterwards; the rest are empty
};

// Takes a 0-based index. The length search stops at the array's size, so a line that lacks its
// zero comes back whole instead of being read past.
std::string LineText(const System& sys, int index) {
  const auto& line = sys.editors.send_lines[static_cast<std::size_t>(index)];
  return std::string(reinterpret_cast<const char*>(line.data()),
                     strnlen(reinterpret_cast<const char*>(line.data()), line.size()));
}

class Ed12ReaderTest : public ::testing::TestWithParam<Ed12Case> {};

TEST_P(Ed12ReaderTest, StoresTheLines) {
  ConsoleBench bench;
  ResetEd12Reader(bench.sys);
  for (char c : GetParam().bytes) ReadEd12(bench.sys, static_cast<std::uint8_t>(c));
  const std::vector<std::string>& expected = GetParam().lines;
  // All twelve lines are compared, so text that spills into a line the case leaves out fails too.
  for (int i = 0; i < 12; ++i) {
    const std::string want = i < static_cast<int>(expected.size()) ? expected[i] : "";
    EXPECT_EQ(LineText(bench.sys, i), want) << "line " << i + 1;
  }
}

// The literals are split after \x01 and \x1B because a hex escape takes every hex digit that
// follows: "\x01c" would be the single byte 1Ch.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ed12ReaderTest,
    ::testing::Values(
        Ed12Case{"CrLf", "one\r\ntwo\r\n", {"one", "two"}},
        Ed12Case{"ControlBytesDropped",
                 "a\tb\x01"
                 "c\x1B"
                 "d\r\n",
                 {"abcd"}},
        Ed12Case{"EmptyLines", "\r\n\r\nthird\r\n", {"", "", "third"}},
        Ed12Case{
            "Exactly58", std::string(58, 'x') + "\r\nnext\r\n", {std::string(58, 'x'), "next"}},
        Ed12Case{
            "LongerCutAt58", std::string(70, 'y') + "\r\nnext\r\n", {std::string(58, 'y'), "next"}},
        Ed12Case{"HighBytesKept", "\x93\xFA\x96\x7B\r\n", {"\x93\xFA\x96\x7B"}},  // 日本
        Ed12Case{"LastLineWithoutCr", "one\r\ntwo", {"one", "two"}}),
    [](const ::testing::TestParamInfo<Ed12Case>& info) { return std::string(info.param.name); });

TEST(Ed12ReaderEndTest, TheTwelfthLineEndsTheReading) {
  ConsoleBench bench;
  ResetEd12Reader(bench.sys);
  std::string file;
  for (int i = 1; i <= 13; ++i) file += "L" + std::to_string(i) + "\r";
  int done_at = -1;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (ReadEd12(bench.sys, static_cast<std::uint8_t>(file[i])) && done_at < 0)
      done_at = static_cast<int>(i);
  }
  EXPECT_EQ(file[static_cast<std::size_t>(done_at)], '\r');
  // The twelfth CR is at index 38: nine lines of 3 bytes, then three of 4. An end reported only at
  // the thirteenth, index 42, would have L13 before it.
  EXPECT_EQ(file.substr(0, static_cast<std::size_t>(done_at)).find("L13"), std::string::npos);
  EXPECT_EQ(LineText(bench.sys, 11), "L12");
  EXPECT_EQ(LineText(bench.sys, 0), "L1");
}

}  // namespace
}  // namespace kvt::testing
