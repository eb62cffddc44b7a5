/*
 * Checks the DOS file search, first in its parts and then as a whole. The ShortNames tests take
 * names and patterns through HostShortName, ParsePattern and PatternMatches without touching a
 * disk. The fixture tests run FindFirst and FindNext over a temporary directory mapped as drive C.
 * The find record ties the calls together: FindFirst fills it, and FindNext needs the same record
 * back to go on. Host names are UTF-8, while DOS names and patterns are Shift-JIS.
 */
#include "host/dos/dos_find.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/dos/posix_dos.h"
#include "support/temp_directory.h"

namespace kvt::host {
namespace {

// Passes the length along with the bytes, so a zero byte inside the string stays part of the name
// instead of ending it.
DosName N(const std::string& s) {
  return DosName(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Reads up to the zero byte that ends the name in the record.
std::string RecordName(const std::array<std::uint8_t, kFindRecordSize>& record) {
  return reinterpret_cast<const char*>(&record[FindRecordLayout::kName]);
}

TEST(ShortNames, HostNamesWithoutA83FormAreLeftOut) {
  NameCodec codec;
  struct Row {
    const char* host;
    const char* dos;  // nullptr: not listed
  } rows[] = {
      {"readme.txt", "README.TXT"},
      {"NoExt", "NOEXT"},
      {"x.c", "X.C"},
      {"ABCDEFGH.IJK", "ABCDEFGH.IJK"},
      {"ABCDEFGHI.TXT", nullptr},  // name part too long
      {"A.TEXT", nullptr},         // extension too long
      {"two.dots.txt", nullptr},
      {"trailing.", nullptr},
      {"with space.txt", nullptr},
      {"plus+.txt", nullptr},
      {"a_very_long_host_name.txt", nullptr},
      {"\xE8\xA1\xA8.txt", "\x95\x5C.TXT"},    // 表: the trail byte is not upper-cased or split
      {"\xE3\x81\x82z.txt", "\x82\xA0Z.TXT"},  // あ followed by a letter
      {"\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82.txt",
       "\x82\xA0\x82\xA0\x82\xA0\x82\xA0.TXT"},
      {"\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82z", nullptr},  // 9 bytes of name
      {"\xF0\x9F\x98\x80.txt", nullptr},                               // no Shift-JIS form
      {"\xFF\xFE", nullptr},                                           // not UTF-8
  };
  for (const Row& row : rows) {
    std::array<std::uint8_t, FindRecordLayout::kNameSize> text;
    ShortName form;
    bool listed = HostShortName(codec, row.host, text, form);
    EXPECT_EQ(listed, row.dos != nullptr) << row.host;
    // The text is compared only when the name is both listed and expected to be; a disagreement
    // has already been reported by the check above.
    if (listed && row.dos != nullptr) {
      EXPECT_STREQ(reinterpret_cast<char*>(text.data()), row.dos) << row.host;
    }
  }
}

TEST(ShortNames, PatternsMatchNameAndExtensionApart) {
  NameCodec codec;
  struct Row {
    const char* pattern;
    const char* name;  // a host name
    bool match;
  } rows[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "NOEXT", true},
      {"*", "NOEXT", true},
      {"*", "README.TXT", false},
      {"*.TXT", "README.TXT", true},
      {"*.txt", "README.TXT", true},
      {"*.TXT", "README.DOC", false},
      {"R*.*", "README.TXT", true},
      {"R*.*", "X.C", false},
      {"?.C", "X.C", true},
      {"?.C", "XY.C", false},
      {"X?.C", "X.C", true},
      {"READ????.*", "README.TXT", true},
      {"*ME.TXT", "X.TXT", true},  // "*" ends the field
      {"README.T*", "README.TXT", true},
      {"README", "README", true},
      {"README", "README.TXT", false},
      {"readme.txt", "README.TXT", true},
      {"*.", "NOEXT", true},
      {"*.", "X.C", false},
      // Patterns are Shift-JIS, names are host names (表 in UTF-8).
      {"\x95\x5C.*", "\xE8\xA1\xA8.TXT", true},
      {"\x95?.*", "\xE8\xA1\xA8.TXT", true},
      {"\x95\x5D.*", "\xE8\xA1\xA8.TXT", false},
  };
  for (const Row& row : rows) {
    ShortName pattern;
    ASSERT_TRUE(ParsePattern(N(row.pattern), pattern)) << row.pattern;
    std::array<std::uint8_t, FindRecordLayout::kNameSize> text;
    ShortName form;
    // The name goes through the same conversion as in a real search, so the pattern meets the
    // Shift-JIS form and not the host spelling.
    ASSERT_TRUE(HostShortName(codec, row.name, text, form)) << row.name;
    EXPECT_EQ(PatternMatches(pattern, form), row.match) << row.pattern << " ~ " << row.name;
  }
  ShortName pattern;
  EXPECT_FALSE(ParsePattern(N("A|B"), pattern));
  EXPECT_FALSE(ParsePattern(N("A.B.C"), pattern));
  EXPECT_FALSE(ParsePattern(N("\x81"), pattern));  // a lead byte without its trail
}

// Members are built in the order they are declared: the machine needs the clock, and dos needs
// both the machine and the path of the directory, so they must stay above it.
struct FindFixture : ::testing::Test {
  test::TempDirectory dir;
  FakeClock clock;
  Machine machine{clock};
  PosixDos dos{machine, {DriveMapping{'C', dir.path()}}, {}};

  // Each file holds its own name as content, so its size is the length of that name. Of the nine
  // files four have a short form to list; the two dot-files, the two names that are too long and
  // the one with two dots must never turn up.
  void SetUp() override {
    for (const char* name : {"ReadMe.txt", "data.BIN", "NoExt", "x.c", ".hidden", ".profile.txt",
                             "a_very_long_name.txt", "two.dots.txt", "LONGNAMEX.TXT"}) {
      dir.Write(name, name);
    }
    dir.MakeDirectory("SubDir");
    dir.Write("SubDir/inner.txt", "inner");
  }

  // Every name the search lists, sorted, or the error code of find first.
  std::vector<std::string> List(const std::string& pattern, std::uint8_t attributes = 0) {
    std::vector<std::string> names;
    std::array<std::uint8_t, kFindRecordSize> record{};
    DosResult<bool> r = dos.FindFirst(N(pattern), attributes, record);
    // The code is returned in the place of a name, so a test can compare a failure just as it
    // compares a listing.
    if (!r.ok()) return {"code " + std::to_string(r.code)};
    // FindFirst has already put the first match in the record, so the name is taken before
    // FindNext overwrites it.
    do {
      names.push_back(RecordName(record));
      r = dos.FindNext(record);
    } while (r.ok());
    EXPECT_EQ(r.code, kDosNoMoreFiles);
    // The host gives directory entries in no fixed order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  }
};

using Names = std::vector<std::string>;

TEST_F(FindFixture, WildcardsListValidShortNamesOnly) {
  EXPECT_EQ(List("*.*"), (Names{"DATA.BIN", "NOEXT", "README.TXT", "X.C"}));
  EXPECT_EQ(List("*"), (Names{"NOEXT"}));
  EXPECT_EQ(List("*.TXT"), (Names{"README.TXT"}));
  EXPECT_EQ(List("?.*"), (Names{"X.C"}));
  // Four marks match names of up to four bytes: DATA and X fit, while NOEXT with five does not.
  EXPECT_EQ(List("????.*"), (Names{"DATA.BIN", "X.C"}));
  EXPECT_EQ(List("readme.txt"), (Names{"README.TXT"}));
  EXPECT_EQ(List("C:\\*.BIN"), (Names{"DATA.BIN"}));
  // The directory attribute adds directories to the plain files; it does not leave the files out.
  EXPECT_EQ(List("*.*", kAttrDirectory),
            (Names{"DATA.BIN", "NOEXT", "README.TXT", "SUBDIR", "X.C"}));
  EXPECT_EQ(List("subdir\\*.*"), (Names{"INNER.TXT"}));
  EXPECT_EQ(List("SUBDIR/*.*"), (Names{"INNER.TXT"}));
  // Dot-files stay hidden even when hidden entries are asked for.
  EXPECT_EQ(List("*.*", kAttrHidden | kAttrSystem | kAttrDirectory),
            (Names{"DATA.BIN", "NOEXT", "README.TXT", "SUBDIR", "X.C"}));
}

// Code 18 means the directory was searched and nothing matched. Code 3 covers a missing directory,
// a file used as one, and patterns that cannot be read.
TEST_F(FindFixture, NoMatchAndMissingDirectoriesHaveTheirCodes) {
  EXPECT_EQ(List("*.ZZZ"), (Names{"code 18"}));
  EXPECT_EQ(List("NODIR\\*.*"), (Names{"code 3"}));
  EXPECT_EQ(List("README.TXT\\*.*"), (Names{"code 3"}));
  EXPECT_EQ(List("A|B.*"), (Names{"code 3"}));
  // The explicit length of 4 keeps the zero byte and what follows it. Without it the string would
  // end after "*", which is a valid pattern and lists NOEXT.
  EXPECT_EQ(List(std::string("*\0.*", 4)), (Names{"code 3"}));
  EXPECT_EQ(List(std::string(200, '?')), (Names{"code 3"}));
}

TEST_F(FindFixture, TheRecordHoldsTheEntry) {
  struct stat st;
  ASSERT_EQ(stat((dir / "data.BIN").c_str(), &st), 0);
  // The access time is left alone; only the modification time is set, because that is what the
  // record reports.
  timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtime, 0}};
  std::tm tm{};
  tm.tm_year = 2001 - 1900;
  tm.tm_mon = 3;
  tm.tm_mday = 1;
  tm.tm_hour = 9;
  tm.tm_min = 8;
  tm.tm_sec = 7;
  // Lets mktime work out whether daylight saving applies, so the local time stays 9:08:07 in any
  // zone the test runs in.
  tm.tm_isdst = -1;
  times[1].tv_sec = mktime(&tm);
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "data.BIN").c_str(), times, 0), 0);

  std::array<std::uint8_t, kFindRecordSize> record{};
  ASSERT_TRUE(dos.FindFirst(N("DATA.BIN"), 0, record).ok());
  EXPECT_EQ(record[FindRecordLayout::kAttribute], kAttrArchive);
  // Words lie in the record with their low byte first.
  auto word = [&](int at) { return record[at] | record[at + 1] << 8; };
  EXPECT_EQ(word(FindRecordLayout::kTime), PackTime(9, 8, 6));  // two-second steps
  // tm_mon counts from zero, so the 3 set above is month 4 here.
  EXPECT_EQ(word(FindRecordLayout::kDate), PackDate(2001, 4, 1));
  EXPECT_EQ(word(FindRecordLayout::kSize), 8);  // "data.BIN"
  // The size takes two words, low word first, so a file of 8 bytes leaves the high word zero.
  EXPECT_EQ(word(FindRecordLayout::kSize + 2), 0);
  EXPECT_EQ(RecordName(record), "DATA.BIN");
  // "DATA.BIN" fills indexes 0 to 7, so its ending zero is at 8.
  EXPECT_EQ(record[FindRecordLayout::kName + 8], 0);
  ASSERT_TRUE(dos.FindFirst(N("SUBDIR"), kAttrDirectory, record).ok());
  EXPECT_EQ(record[FindRecordLayout::kAttribute], kAttrDirectory);
}

TEST_F(FindFixture, SearchesContinueFromTheirOwnRecords) {
  std::array<std::uint8_t, kFindRecordSize> a{}, b{};
  ASSERT_TRUE(dos.FindFirst(N("*.*"), 0, a).ok());
  // A second search starts while the first is still open; finishing it must not move or end the
  // first.
  ASSERT_TRUE(dos.FindFirst(N("SUBDIR\\*.*"), 0, b).ok());
  EXPECT_EQ(RecordName(b), "INNER.TXT");
  EXPECT_EQ(dos.FindNext(b).code, kDosNoMoreFiles);
  int more = 0;
  while (dos.FindNext(a).ok()) ++more;
  // Four files match "*.*" and FindFirst already gave one, so three are left.
  EXPECT_EQ(more, 3);
  EXPECT_EQ(dos.FindNext(a).code, kDosNoMoreFiles);  // stays at its end
  // A record that no search has filled is answered like a search at its end.
  std::array<std::uint8_t, kFindRecordSize> blank{};
  EXPECT_EQ(dos.FindNext(blank).code, kDosNoMoreFiles);
  // A start that fails leaves nothing to continue in its record.
  ASSERT_TRUE(dos.FindFirst(N("*.*"), 0, b).ok());
  // The record b held a running search just before, so the failed start has to end that one too.
  // Otherwise the next call would go on listing the old matches.
  EXPECT_EQ(dos.FindFirst(N("NODIR\\*.*"), 0, b).code, kDosPathNotFound);
  EXPECT_EQ(dos.FindNext(b).code, kDosNoMoreFiles);
  // More searches than the table holds: the oldest gives way, safely.
  std::array<std::array<std::uint8_t, kFindRecordSize>, DosSearches::kSearchCount + 1> many{};
  // One search more than kSearchCount is started, each in its own record, so the last start takes
  // the place of the first. The first record must then report its end instead of continuing in the
  // search that replaced it.
  for (auto& record : many) ASSERT_TRUE(dos.FindFirst(N("*.*"), 0, record).ok());
  EXPECT_EQ(dos.FindNext(many[0]).code, kDosNoMoreFiles);
  EXPECT_TRUE(dos.FindNext(many.back()).ok());
}

}  // namespace
}  // namespace kvt::host
