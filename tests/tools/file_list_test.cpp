// The file selection list on real files: 20 rows shown of what matched, the
// slide past the 70 held entries, the restart after dropped ones, "T" for
// several uploads in a row, and the directory part kept in front of a pick.
#include "tools/file_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/file_slots.h"
#include "tools/file_name_prompt.h"
#include "tools/prompt_bench.h"

namespace kvt::testing {
namespace {

// The entry under the bar as each key is taken: what the key before left.
struct BarLog {
  std::vector<std::string> seen;  // seen[n - 1]: at the take of key n
  void Attach(PromptBench& b) {
    b.keyboard.on_take = [this, &b](int, std::uint16_t) { seen.push_back(b.Highlighted()); };
  }
};

struct MatchCase {
  const char* name;
  int files;
  int downs;       // Down keys before CR
  int beeps;       // at the bottom of a list whose search has ended
  int last_index;  // index of the entry picked among those seen
};

class ListRowsTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ListRowsTest, ShowsUpToTwentyRowsAndScrollsToTheRest) {
  const MatchCase& c = GetParam();
  PromptBench b;
  const std::set<std::string> files = b.MakeFiles("F", c.files, ".TXT");
  b.dir.Write("OTHER.DAT", "not listed");
  BarLog log;
  log.Attach(b);
  b.TypeName("F*.TXT");  // 8 keys
  b.Keys(kKeyDown, c.downs);
  int rows_shown = 0;
  b.keyboard.Type(kKeyEnter);
  b.keyboard.on_take = [&](int number, std::uint16_t) {
    log.seen.push_back(b.Highlighted());
    if (number != 9) return;
    EXPECT_EQ(b.Text(0, 0, 20), " File Selection CR,T");
    for (int row = 1; row <= 20 && !b.Entry(row).empty(); ++row) ++rows_shown;
    // The frame's bottom edge right under the last row, 32 columns wide.
    EXPECT_EQ(b.Attr(rows_shown + 1, 31), 0x30);
    EXPECT_NE(b.Attr(rows_shown + 1, 32), 0x30);
    EXPECT_NE(b.Attr(rows_shown + 2, 0), 0x30);
  };
  const int length = PromptFileName(b.sys, FileNameKind::kTextUpload);
  EXPECT_EQ(rows_shown, std::min(c.files, 20));
  // From the first Down on, each take shows where the last key left the bar.
  const std::vector<std::string> bar(log.seen.begin() + 8, log.seen.end());
  std::set<std::string> reached(bar.begin(), bar.end());
  EXPECT_EQ(reached, files);
  EXPECT_EQ(b.speaker.beeps(), c.beeps);
  EXPECT_EQ(b.Name(), bar[static_cast<std::size_t>(c.last_index)]);
  EXPECT_EQ(length, 8);
  EXPECT_FALSE(FileListReturnPending(b.sys));
}

INSTANTIATE_TEST_SUITE_P(Matches, ListRowsTest,
                         ::testing::Values(MatchCase{.name = "TwentyFitTheWindow",
                                                     .files = 20,
                                                     .downs = 20,
                                                     .beeps = 1,
                                                     .last_index = 19},
                                           MatchCase{.name = "TheTwentyFirstByScrolling",
                                                     .files = 21,
                                                     .downs = 21,
                                                     .beeps = 1,
                                                     .last_index = 20},
                                           MatchCase{.name = "TwentyFirstBeforeTheBottom",
                                                     .files = 21,
                                                     .downs = 20,
                                                     .beeps = 0,
                                                     .last_index = 20}),
                         [](const ::testing::TestParamInfo<MatchCase>& info) {
                           return info.param.name;
                         });

TEST(FileListTest, SlidesPastSeventyEntriesAndStartsAgainAboveTheDroppedOnes) {
  PromptBench b;
  const std::set<std::string> files = b.MakeFiles("F", 100, ".TXT");
  BarLog log;
  log.Attach(b);
  b.TypeName("F*.TXT");        // keys 1 to 8
  b.Keys(kKeyDown, 100);       // 9 to 108: the last one finds the search ended
  b.Keys(kKeyUp, 19 + 50);     // 109 to 177: up to the first of the 70 held
  b.keyboard.Type(kKeyUp);     // 178: past it, the list starts again
  b.keyboard.Type(kKeyEnter);  // 179
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kTextUpload), 8);

  ASSERT_EQ(log.seen.size(), 179u);
  const std::vector<std::string> down(log.seen.begin() + 8, log.seen.begin() + 108);
  EXPECT_EQ(std::set<std::string>(down.begin(), down.end()), files) << "every file in turn";
  EXPECT_EQ(log.seen[108], down[99]) << "the 100th Down stays on the last file";
  EXPECT_EQ(b.speaker.beeps(), 1);
  // Scrolling up walks back over the 70 held, the 30 dropped are gone.
  EXPECT_EQ(log.seen[177], down[30]);
  EXPECT_EQ(log.seen[178], down[0]) << "a fresh search from the first file";
  EXPECT_EQ(b.Name(), down[0]);
  EXPECT_FALSE(b.sys.file_name.list.dropped);
}

TEST(FileListTest, PageKeysJumpWithinTheRowsShown) {
  PromptBench b;
  b.MakeFiles("P", 30, ".TXT");
  BarLog log;
  log.Attach(b);
  b.TypeName("P*.TXT");
  b.keyboard.Type(kKeyPageDown);  // 9
  b.keyboard.Type(kKeyDown);      // 10: scrolls one entry
  b.keyboard.Type(kKeyPageUp);    // 11
  b.keyboard.Type(kKeyEnter);     // 12
  PromptFileName(b.sys, FileNameKind::kTextUpload);
  ASSERT_EQ(log.seen.size(), 12u);
  EXPECT_EQ(b.Entry(20), log.seen[10]) << "PgDn: the bottom row";
  EXPECT_EQ(b.Entry(1), log.seen[11]) << "PgUp: the top row, one entry on";
  EXPECT_NE(log.seen[11], log.seen[8]);
  EXPECT_EQ(b.speaker.beeps(), 0);
}

TEST(FileListTest, TSendsSeveralFilesOneAfterAnother) {
  PromptBench b;
  const std::set<std::string> files = b.MakeFiles("U", 3, ".TXT");
  std::set<std::string> sent;
  std::string first_sent;
  std::string second_row;
  b.TypeName("U*.TXT");
  b.keyboard.Type(kKeyDown);
  b.keyboard.Type('T');
  ASSERT_EQ(PromptFileName(b.sys, FileNameKind::kTextUpload), 8);
  first_sent = b.Name();
  sent.insert(first_sent);
  EXPECT_TRUE(FileListReturnPending(b.sys));

  // The caller sends the file and comes back: the same list, the bar on the
  // row used last, no typing.
  b.keyboard.on_take = [&](int number, std::uint16_t) {
    if (number == 11) second_row = b.Highlighted();
  };
  b.keyboard.Type(kKeyDown);
  b.keyboard.Type('t');
  ASSERT_EQ(PromptFileName(b.sys, FileNameKind::kTextUpload), 8);
  EXPECT_EQ(second_row, first_sent);
  sent.insert(b.Name());
  EXPECT_TRUE(FileListReturnPending(b.sys));

  b.keyboard.Type(kKeyUp);
  b.keyboard.Type(kKeyUp);
  b.keyboard.Type(kKeyEnter);
  ASSERT_EQ(PromptFileName(b.sys, FileNameKind::kTextUpload), 8);
  sent.insert(b.Name());
  EXPECT_FALSE(FileListReturnPending(b.sys));
  EXPECT_EQ(sent, files);

  // Done with the list: the next upload asks for a name again.
  b.keyboard.Type(kKeyEsc);
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kTextUpload), 0);
  EXPECT_EQ(PatternText(b.sys.startup.upload_pattern), "U*.TXT");
  const std::uint8_t* typed = b.sys.platform.current_file_name.name.data();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(typed)), "U*.TXT");
}

TEST(FileListTest, AKeptListSlidesOnInItsOwnSearchAfterAnotherOne) {
  PromptBench b;
  const std::set<std::string> files = b.MakeFiles("K", 75, ".TXT");
  b.dir.Write("OTHER.DAT", "x");
  b.TypeName("K*.TXT");
  b.keyboard.Type('T');
  ASSERT_EQ(PromptFileName(b.sys, FileNameKind::kTextUpload), 8);
  std::set<std::string> reached{b.Name()};

  // Something else searches the directory while the file is sent.
  std::array<std::uint8_t, host::kFindRecordSize> other{};
  ASSERT_EQ(FindFirst(b.sys, reinterpret_cast<const std::uint8_t*>("*.DAT"), 0, other), 0);

  b.keyboard.on_take = [&](int, std::uint16_t) { reached.insert(b.Highlighted()); };
  b.Keys(kKeyDown, 74);
  b.keyboard.Type(kKeyEnter);
  ASSERT_EQ(PromptFileName(b.sys, FileNameKind::kTextUpload), 8);
  reached.insert(b.Name());
  EXPECT_EQ(reached, files);
  EXPECT_EQ(b.speaker.beeps(), 0);
  EXPECT_TRUE(b.sys.file_name.list.dropped);
}

TEST(FileListTest, TBeepsOutsideTheTextUpload) {
  for (const FileNameKind kind : {FileNameKind::kProgram, FileNameKind::kBinaryUpload}) {
    SCOPED_TRACE(static_cast<int>(kind));
    PromptBench b;
    b.dir.Write("ONE.PRG", "x");
    b.TypeName(kind == FileNameKind::kProgram ? "O*" : "O*.PRG");
    b.keyboard.Type('T');
    b.keyboard.Type('x');
    b.keyboard.Type(kKeyEnter);
    const int length = PromptFileName(b.sys, kind);
    EXPECT_EQ(b.speaker.beeps(), 2);
    EXPECT_FALSE(FileListReturnPending(b.sys));
    EXPECT_EQ(b.Name(), "ONE.PRG");
    EXPECT_EQ(length, 7);
  }
}

TEST(FileListTest, APickKeepsTheDirectoryOfThePattern) {
  struct Case {
    const char* pattern;
    const char* picked;
  };
  // "/" separates as "\\" does, so the directory part ends at either.
  const Case cases[] = {
      {.pattern = "DATA.OLD\\*.TXT", .picked = "DATA.OLD\\A.TXT"},
      {.pattern = "DATA.OLD/*.TXT", .picked = "DATA.OLD/A.TXT"},
      {.pattern = "DATA.OLD/LOGS\\*.TXT", .picked = "DATA.OLD/LOGS\\C.TXT"},
      {.pattern = "DATA.OLD\\LOGS/*.TXT", .picked = "DATA.OLD\\LOGS/C.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    PromptBench b;
    b.dir.MakeDirectory("DATA.OLD");
    b.dir.MakeDirectory("DATA.OLD/LOGS");
    b.dir.Write("DATA.OLD/A.TXT", "a");
    b.dir.Write("DATA.OLD/LOGS/C.TXT", "c");
    b.dir.Write("B.TXT", "b");
    b.TypeName(c.pattern);
    b.keyboard.Type(kKeyEnter);
    EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kBinaryUpload),
              static_cast<int>(std::strlen(c.picked)));
    EXPECT_EQ(b.Name(), c.picked);
    EXPECT_TRUE(FileNameFromList(b.sys));
  }
}

TEST(FileListTest, ProgramPatternsListOnlyPrgFilesAsUpperCaseShortNames) {
  PromptBench b;
  b.dir.Write("MYA.PRG", "a");
  b.dir.Write("myb.prg", "b");
  b.dir.Write("MYC.TXT", "c");
  b.dir.Write("OTHER.PRG", "o");
  std::set<std::string> listed;
  b.TypeName("MY*");
  b.keyboard.on_take = [&](int number, std::uint16_t) {
    if (number != 6) return;
    EXPECT_EQ(b.Text(0, 0, 14), " Program Start");
    for (int row = 1; !b.Entry(row).empty(); ++row) listed.insert(b.Entry(row));
  };
  b.keyboard.Type(kKeyEsc);
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kProgram), 0);
  EXPECT_EQ(listed, (std::set<std::string>{"MYA.PRG", "MYB.PRG"}));
  EXPECT_EQ(PatternText(b.sys.startup.program_pattern), "MY*");
}

}  // namespace
}  // namespace kvt::testing
