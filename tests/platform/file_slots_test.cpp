/*
 * Checks the slot-numbered file calls against real host files, with drive C mapped to a temporary
 * directory so that names such as SUB or F.TXT land there. A failing call returns 1 and raises the
 * flag of its error index; flags gather in sys.platform until a call succeeds, which clears them.
 * The tests therefore look at SetFlags or Listed after the failures they are about and before the
 * next success. DosError turns the raised flags into texts with screen positions, and ShownAs
 * flattens those to strings that can be compared.
 */
#include "platform/file_slots.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "platform/file_errors.h"
#include "support/temp_directory.h"
#include "system/system.h"

namespace kvt {
namespace {

const std::uint8_t* U(const char* s) {
  return reinterpret_cast<const std::uint8_t*>(s);
}

// What DosError lists, as its caller shows it: cursor moves as "@row,col"
// (counted from 0) and texts as they are.
std::vector<std::string> ShownAs(const ErrorListing& listing) {
  // Moves and texts go into one list, so their interleaving is compared too, not just the set of
  // texts.
  std::vector<std::string> events;
  auto place = [&](int row) {
    events.push_back("@" + std::to_string(row) + "," + std::to_string(listing.column));
  };
  for (int i = 0; i < listing.count; ++i) {
    place(listing.row + i);
    events.emplace_back(reinterpret_cast<const char*>(listing.texts[i]));
  }
  // The closing move, to the row under the last text, comes only when errors were listed. With
  // none raised, the single text "no error" ends the list; with two from row 1, the texts stand on
  // rows 1 and 2 and the cursor ends on 3.
  if (listing.listed) place(listing.row + listing.count);
  return events;
}

// The text may have at most 21 characters: past that the unsigned subtraction wraps round and the
// string constructor throws. "no error" has 8 and gets 13 blanks, which matches the fixed width
// that the ErrorIndex test checks for the real texts.
std::string Padded(const std::string& text) {
  return text + std::string(21 - text.size(), ' ');
}

// Members are built in the order declared and destroyed in reverse. The directory and the clock
// must come before the machine and dos that use them, and sys stays last because it is set up from
// the rest.
struct SlotFixture : ::testing::Test {
  test::TempDirectory dir;
  host::FakeClock clock;
  host::Machine machine{clock};
  host::PosixDos dos{machine, {host::DriveMapping{'C', dir.path()}}, {}};
  host::VideoMemory video;
  host::AbsentParts absent;
  System sys{Host{.clock = clock,
                  .machine = machine,
                  .dos = dos,
                  .video = video,
                  .keyboard = absent.keyboard,
                  .status = absent.status,
                  .charset = absent.charset,
                  .port_opener = absent.port_opener}};

  // Positions are passed counting from 1, while the events count from 0, so the default 2, 2 shows
  // as "@1,1".
  std::vector<std::string> Listed(int row = 2, int column = 2) {
    return ShownAs(DosError(sys, row, column));
  }
  std::vector<int> SetFlags() {
    std::vector<int> set;
    // Index 0 is skipped because it names no error: after a listing it reads 1 if errors were
    // listed and 0 if not, which the first test checks separately. The result is in ascending
    // order, with an error that happened twice appearing once.
    for (int i = 1; i < kErrorFlagCount; ++i) {
      if (sys.platform.file_error_flags[i] != 0) set.push_back(i);
    }
    return set;
  }
};

using Events = std::vector<std::string>;

TEST(ErrorIndex, CodesMapToTheirIndexes) {
  // Codes 1 to 8 keep their number, 12 and 18 have the indexes 9 and 10, and the other codes tried
  // here share index 8, "Others".
  std::pair<std::uint16_t, int> rows[] = {{1, 1},  {2, 2},  {3, 3},  {4, 4},   {5, 5},  {6, 6},
                                          {7, 7},  {8, 8},  {12, 9}, {18, 10}, {15, 8}, {31, 8},
                                          {32, 8}, {11, 8}, {19, 8}, {255, 8}};
  for (auto [code, index] : rows) EXPECT_EQ(ErrorIndex(code), index) << code;
  for (int i = 0; i < kErrorFlagCount; ++i) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ErrorText(i))).size(), 21u) << i;
  }
}

TEST_F(SlotFixture, FlagsAccumulateUntilASuccessClearsThem) {
  EXPECT_EQ(Listed(), (Events{"@1,1", Padded("no error")}));
  EXPECT_EQ(sys.platform.file_error_flags[0], 0);

  dir.MakeDirectory("sub");
  EXPECT_EQ(FileDelete(sys, U("SUB")), 1);                       // 5: a directory
  EXPECT_EQ(FileOpen(sys, 0, U("NODIR\\X.TXT"), kOpenRead), 1);  // 3: a missing directory
  EXPECT_EQ(FileOpen(sys, 0, U("SUB"), kOpenRead), 1);           // 5 again
  EXPECT_EQ(SetFlags(), (std::vector<int>{3, 5}));
  // An open that fails leaves the slot empty, and an empty slot has handle 0.
  EXPECT_EQ(SlotHandle(sys, 0), 0);
  // Index order, whatever order they happened in; the cursor steps down.
  EXPECT_EQ(Listed(), (Events{"@1,1", Padded("path name is invalid"), "@2,1",
                              Padded("access was denied"), "@3,1"}));
  EXPECT_EQ(sys.platform.file_error_flags[0], 1);
  // Listing leaves the flags raised, so a second listing elsewhere on the screen shows the same
  // errors.
  EXPECT_EQ(Listed(5, 10), (Events{"@4,9", Padded("path name is invalid"), "@5,9",
                                   Padded("access was denied"), "@6,9"}));

  // The success is on slot 1 while the failures were on slot 0 or on none: the flags belong to the
  // whole system, not to a slot.
  EXPECT_EQ(FileCreate(sys, 1, U("NEW.TXT"), 0), 0);
  EXPECT_NE(SlotHandle(sys, 1), 0);
  EXPECT_TRUE(SetFlags().empty());
  EXPECT_EQ(Listed(), (Events{"@1,1", Padded("no error")}));
  EXPECT_EQ(sys.platform.file_error_flags[0], 0);
  EXPECT_EQ(FileClose(sys, 1), 0);
  EXPECT_EQ(SlotHandle(sys, 1), 0);
}

TEST_F(SlotFixture, TheEndOfASearchListsAsNoFile) {
  dir.Write("only.txt", "1");
  std::array<std::uint8_t, host::kFindRecordSize> record{};
  EXPECT_EQ(FindFirst(sys, U("*.TXT"), 0, record), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(&record[host::FindRecordLayout::kName]), "ONLY.TXT");
  // FindNext is given no record; it goes on with the search that FindFirst began, and the one
  // match has been handed out already.
  EXPECT_EQ(FindNext(sys), 1);
  EXPECT_EQ(SetFlags(), (std::vector<int>{10}));
  EXPECT_EQ(Listed(), (Events{"@1,1", Padded("no file"), "@2,1"}));
  // A missing file is index 2 with the same words.
  EXPECT_EQ(FileOpen(sys, 0, U("NONE.TXT"), kOpenRead), 1);
  EXPECT_EQ(Listed(), (Events{"@1,1", Padded("no file"), "@2,1", Padded("no file"), "@3,1"}));
  EXPECT_EQ(FindFirst(sys, U("*.ZZZ"), 0, record), 1);
  EXPECT_EQ(FindFirst(sys, U("NODIR\\*.*"), 0, record), 1);
  // Index 2 is from the missing file, 3 from the missing directory and 10 from the end of the
  // search; the pattern without a match adds no index beyond these.
  EXPECT_EQ(SetFlags(), (std::vector<int>{2, 3, 10}));
}

TEST_F(SlotFixture, FindNextBeforeAnySearchIsTheEndOfTheList) {
  EXPECT_EQ(FindNext(sys), 1);
  EXPECT_EQ(SetFlags(), (std::vector<int>{10}));
}

TEST_F(SlotFixture, AShortWriteFailsWithItsCountAndOthers) {
  ASSERT_EQ(FileCreate(sys, 3, U("FULL.BIN"), 0), 0);
  std::vector<std::uint8_t> data(100, 'z');
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit lower = saved;
  // The file size limit stands in for a full disk: 40 of the first 100 bytes fit, and the second
  // write starts at the limit. By POSIX such a write also raises SIGXFSZ, which ends the process
  // unless it is ignored or handled.
  lower.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lower), 0);
  FileCount first = FileWrite(sys, 3, data.data(), 100);
  FileCount second = FileWrite(sys, 3, data.data(), 100);
  // The limit holds for the whole process, so it is put back before the checks, whose output may
  // go to a file as well.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(first.result, 1);
  EXPECT_EQ(first.count, 40);
  EXPECT_EQ(second.result, 1);  // nothing fits any more
  EXPECT_EQ(second.count, 0);
  // This has to come before the FileClose below, whose success clears the flags.
  EXPECT_EQ(SetFlags(), (std::vector<int>{8}));
  EXPECT_EQ(Listed(), (Events{"@1,1", Padded("Others"), "@2,1"}));
  EXPECT_EQ(FileClose(sys, 3), 0);
  EXPECT_EQ(dir.Read("FULL.BIN").size(), 40u);
}

TEST_F(SlotFixture, ReadsWritesAndSeeksReportCountsAndPositions) {
  ASSERT_EQ(FileCreate(sys, 2, U("DATA.BIN"), 0), 0);
  FileCount w = FileWrite(sys, 2, U("0123456789"), 10);
  EXPECT_EQ(w.result, 0);
  EXPECT_EQ(w.count, 10);
  FilePosition end = FileSeek(sys, 2, kSeekFromEnd, 0);
  EXPECT_EQ(end.result, 0);
  EXPECT_EQ(end.position, 10u);
  // From position 6 of 10 bytes, four are left for the eight asked for.
  EXPECT_EQ(FileSeek(sys, 2, kSeekFromStart, 6).position, 6u);
  std::uint8_t buffer[8] = {};
  FileCount r = FileRead(sys, 2, buffer, sizeof buffer);
  EXPECT_EQ(r.result, 0);  // fewer than asked at the end is no failure
  EXPECT_EQ(r.count, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "6789");
  FilePosition bad = FileSeek(sys, 2, 5, 0);  // no such method
  EXPECT_EQ(bad.result, 1);
  EXPECT_EQ(bad.position, 0u);
  EXPECT_EQ(FileOpen(sys, 0, U("DATA.BIN"), 3), 1);  // no such access
  EXPECT_EQ(SlotHandle(sys, 0), 0);
  // A closed slot: operations fail with "handle is invalid", counts 0.
  r = FileRead(sys, 5, buffer, sizeof buffer);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.count, 0);
  // Three failures since the last success: the seek method gives 1, the access value gives code 12
  // and so index 9, and the closed slot gives 6.
  EXPECT_EQ(SetFlags(), (std::vector<int>{1, 6, 9}));
  EXPECT_EQ(Listed(1, 1),
            (Events{"@0,0", Padded("function code invalid"), "@1,0", Padded("handle is invalid"),
                    "@2,0", Padded("access is invalid"), "@3,0"}));
  EXPECT_EQ(FileClose(sys, 2), 0);
  EXPECT_TRUE(SetFlags().empty());

  w = FileWrite(sys, 2, U("x"), 1);
  EXPECT_EQ(w.result, 1);
  EXPECT_EQ(w.count, 0);
  EXPECT_EQ(FileClose(sys, 2), 1);
  EXPECT_EQ(FileOpen(sys, 11, U("DATA.BIN"), kOpenRead), 1);  // no such slot
  EXPECT_EQ(SlotHandle(sys, 11), 0);
  // The write, the second close and the slot out of range all count as an invalid handle, so one
  // flag stands for three failures.
  EXPECT_EQ(SetFlags(), (std::vector<int>{6}));
}

TEST_F(SlotFixture, TooManyOpenFilesIsIndex4) {
  dir.Write("f.txt", "f");
  int opened = 0;
  // Each turn opens into slot 0 again without closing it. The handles are expected to run out, so
  // opening over a used slot must not release the handle it held; the bound of 100 ends the loop
  // if they never do.
  while (FileOpen(sys, 0, U("F.TXT"), kOpenRead) == 0) {
    ASSERT_LT(++opened, 100);
  }
  EXPECT_EQ(SetFlags(), (std::vector<int>{4}));
  EXPECT_EQ(Listed(), (Events{"@1,1", Padded("a lot of open files"), "@2,1"}));
}

TEST_F(SlotFixture, NamesLongerThanAnyBufferAreRefused) {
  std::string long_name(300, 'N');
  EXPECT_EQ(FileCreate(sys, 0, U(long_name.c_str()), 0), 1);
  EXPECT_EQ(FileOpen(sys, 0, U(long_name.c_str()), kOpenRead), 1);
  EXPECT_EQ(FileDelete(sys, U(long_name.c_str())), 1);
  EXPECT_EQ(FileRename(sys, U(long_name.c_str()), U("X")), 1);
  EXPECT_EQ(MakeDirectory(sys, U(long_name.c_str())), 1);
  std::array<std::uint8_t, host::kFindRecordSize> record{};
  EXPECT_EQ(FindFirst(sys, U(long_name.c_str()), 0, record), 1);
  EXPECT_EQ(SetFlags(), (std::vector<int>{3}));
  // 81h starts a double-byte character, but 20h lies below the trail bytes, which begin at 40h.
  // Flag 3 is already up, so the check after this one shows that no other index joins it.
  EXPECT_EQ(FileOpen(sys, 0, U("\x81\x20"), kOpenRead), 1);  // broken Shift-JIS
  EXPECT_EQ(SetFlags(), (std::vector<int>{3}));
}

TEST_F(SlotFixture, RenameDirectoriesAndStampsGoThroughTheFlags) {
  EXPECT_EQ(MakeDirectory(sys, U("NEWDIR")), 0);
  EXPECT_EQ(MakeDirectory(sys, U("NEWDIR")), 1);
  EXPECT_EQ(SetFlags(), (std::vector<int>{5}));
  ASSERT_EQ(FileCreate(sys, 6, U("NEWDIR\\A.TXT"), 0), 0);
  // DOS packs seconds in steps of two, so an even second comes back unchanged; 29 February exists
  // in 2000, a leap year.
  host::FileStamp stamp{host::PackTime(8, 30, 0), host::PackDate(2000, 2, 29)};
  EXPECT_EQ(SetFileStamp(sys, 6, stamp), 0);
  FileStampResult got = GetFileStamp(sys, 6);
  EXPECT_EQ(got.result, 0);
  EXPECT_EQ(got.stamp.date, stamp.date);
  EXPECT_EQ(got.stamp.time, stamp.time);
  EXPECT_EQ(FileClose(sys, 6), 0);
  EXPECT_EQ(GetFileStamp(sys, 6).result, 1);
  EXPECT_EQ(FileRename(sys, U("NEWDIR\\A.TXT"), U("NEWDIR\\B.TXT")), 0);
  EXPECT_TRUE(dir.Exists("NEWDIR/B.TXT"));
  EXPECT_EQ(FileRename(sys, U("NEWDIR\\A.TXT"), U("NEWDIR\\B.TXT")), 1);
  FreeSpaceResult space = FreeSpace(sys, 0);
  EXPECT_EQ(space.result, 0);
  EXPECT_EQ(space.space.bytes_per_sector, 512);
  EXPECT_EQ(FreeSpace(sys, 30).result, 1);
  // Only the last failure shows: the successful FreeSpace call for drive 0 cleared what the failed
  // rename had raised.
  EXPECT_EQ(SetFlags(), (std::vector<int>{8}));  // code 15
}

TEST_F(SlotFixture, WriteTextLineWritesUpToTheZeroOrTheMaximum) {
  ASSERT_EQ(FileCreate(sys, 4, U("LINES.TXT"), 0), 0);
  EXPECT_EQ(WriteTextLine(sys, 4, U("first"), 80, true), 0);
  // The maximum of 6 cuts "second line" to "second", and false leaves off the CR LF. The empty
  // text with true then writes just CR LF, which ends that line in the file.
  EXPECT_EQ(WriteTextLine(sys, 4, U("second line"), 6, false), 0);
  EXPECT_EQ(WriteTextLine(sys, 4, U(""), 80, true), 0);
  EXPECT_EQ(FileClose(sys, 4), 0);
  EXPECT_EQ(dir.Read("LINES.TXT"), "first\r\nsecond\r\n");
  EXPECT_EQ(WriteTextLine(sys, 4, U("closed"), 80, true), 1);
  EXPECT_EQ(SetFlags(), (std::vector<int>{6}));
}

TEST_F(SlotFixture, WriteTextLineStopsAtTheWriteThatFails) {
  ASSERT_EQ(FileCreate(sys, 4, U("LIMIT.TXT"), 0), 0);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit lower = saved;
  lower.rlim_cur = 3;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lower), 0);
  // Three of the six bytes fit, so the call fails and the file ends at "abc" with no CR LF after
  // it.
  int result = WriteTextLine(sys, 4, U("abcdef"), 80, true);
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(SetFlags(), (std::vector<int>{8}));
  EXPECT_EQ(FileClose(sys, 4), 0);
  EXPECT_EQ(dir.Read("LIMIT.TXT"), "abc");
}

TEST(CurrentFileName, StartsAsTheAutoexecProgram) {
  CurrentFileName name;
  // The length counts the 12 characters without the closing zero, which the string comparison
  // below needs in the array.
  EXPECT_EQ(name.length, 12);
  EXPECT_STREQ(reinterpret_cast<const char*>(name.name.data()), "AUTOEXEC.PRG");
}

}  // namespace
}  // namespace kvt
