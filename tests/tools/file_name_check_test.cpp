// The 8.3 check of a name typed or given by a program: where the file part
// starts behind "\", "/" or ":", and whether that part fits DOS.
#include "tools/file_name_check.h"

#include <gtest/gtest.h>

#include <string>

#include "widgets/dialog_bench.h"

namespace kvt::testing {
namespace {

struct CheckCase {
  const char* name;
  std::string text;
  int file_part;  // index where the file part starts
  bool fits;
  bool has_dot = false;
  int extension_length = 0;
  bool malformed = false;
};

class NameCheckTableTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(NameCheckTableTest, FindsTheFilePartBehindEitherSeparator) {
  const CheckCase& c = GetParam();
  DialogBench b;
  const NameAnalysis a = AnalyseName(b.sys, reinterpret_cast<const std::uint8_t*>(c.text.c_str()),
                                     kFileNameBufferSize);
  EXPECT_EQ(a.length, static_cast<int>(c.text.size()));
  EXPECT_EQ(a.file_part, c.file_part);
  EXPECT_EQ(a.file_part_length, a.length - c.file_part);
  EXPECT_EQ(a.has_dot, c.has_dot);
  EXPECT_EQ(a.extension_length, c.extension_length);
  EXPECT_EQ(a.malformed, c.malformed);
  EXPECT_EQ(NameFitsDos(a), c.fits);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameCheckTableTest,
    ::testing::Values(CheckCase{.name = "SlashesFromTheRoot",
                                .text = "/tmp/x/a.log",
                                .file_part = 7,
                                .fits = true,
                                .has_dot = true,
                                .extension_length = 3},
                      // Whole, "/tmp/logs/a" would be a base of eleven bytes.
                      CheckCase{.name = "SlashesBeforeAShortName",
                                .text = "/tmp/logs/a.log",
                                .file_part = 10,
                                .fits = true,
                                .has_dot = true,
                                .extension_length = 3},
                      CheckCase{.name = "Backslashes",
                                .text = "\\tmp\\logs\\a.log",
                                .file_part = 10,
                                .fits = true,
                                .has_dot = true,
                                .extension_length = 3},
                      CheckCase{.name = "BackslashThenSlash",
                                .text = "sub\\logs/a.log",
                                .file_part = 9,
                                .fits = true,
                                .has_dot = true,
                                .extension_length = 3},
                      CheckCase{.name = "SlashThenBackslash",
                                .text = "sub/logs\\a.log",
                                .file_part = 9,
                                .fits = true,
                                .has_dot = true,
                                .extension_length = 3},
                      CheckCase{.name = "DriveThenSlashes",
                                .text = "C:/tmp/a.log",
                                .file_part = 7,
                                .fits = true,
                                .has_dot = true,
                                .extension_length = 3},
                      // A directory is a host directory: its name may be long.
                      CheckCase{.name = "LongDirectoryName",
                                .text = "/home/username1/a.log",
                                .file_part = 16,
                                .fits = true,
                                .has_dot = true,
                                .extension_length = 3},
                      CheckCase{.name = "DotInADirectoryBehindASlash",
                                .text = "dir.old/readme",
                                .file_part = 8,
                                .fits = true},
                      CheckCase{.name = "NineLetterBaseBehindASlash",
                                .text = "/tmp/x/abcdefghi.log",
                                .file_part = 7,
                                .fits = false,
                                .has_dot = true,
                                .extension_length = 3},
                      CheckCase{.name = "FourLetterExtensionBehindASlash",
                                .text = "/tmp/x/a.text",
                                .file_part = 7,
                                .fits = false,
                                .has_dot = true,
                                .extension_length = 4},
                      CheckCase{.name = "TrailingSlashLeavesNoFilePart",
                                .text = "sub/",
                                .file_part = 4,
                                .fits = false},
                      CheckCase{.name = "RootAlone", .text = "/", .file_part = 1, .fits = false},
                      // 表 (95h 5Ch): its trail byte is no separator, the slash after it is.
                      CheckCase{.name = "TrailBackslashThenSlash",
                                .text = "\x95\x5C/a.txt",
                                .file_part = 3,
                                .fits = true,
                                .has_dot = true,
                                .extension_length = 3},
                      CheckCase{.name = "TrailBackslashInTheFilePart",
                                .text = "sub/\x95\x5C.txt",
                                .file_part = 4,
                                .fits = true,
                                .has_dot = true,
                                .extension_length = 3},
                      // 2Fh is never a trail byte: a lead byte before it stands alone.
                      CheckCase{.name = "LeadByteBeforeASlash",
                                .text = "\x95/a.txt",
                                .file_part = 2,
                                .fits = false,
                                .has_dot = true,
                                .extension_length = 3,
                                .malformed = true}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kvt::testing
