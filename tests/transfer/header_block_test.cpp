/*
 * Checks how block 0 of a YMODEM transfer is taken apart, put together and used to date a received
 * file, and how a number becomes decimal text. Parser and builder share the block buffer and the
 * current file name in sys, so a test can build a block and parse it back with nothing in between.
 * The parser leaves its fields in sys.transfer, so the tests parse a block before they call
 * SetFileTimeFromHeader. Drive C is a fresh temporary directory, and most file times are set and
 * read on the host side, apart from the code under test.
 */
#include "transfer/header_block.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "platform/file_slots.h"
#include "support/scoped_zone.h"
#include "support/temp_directory.h"
#include "system/system.h"
#include "transfer/octal_time.h"
#include "transfer/transfer_state.h"

namespace kvt {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

const std::uint8_t* U(const char* s) {
  return reinterpret_cast<const std::uint8_t*>(s);
}

// Reads up to the first zero byte, so it takes only text that has been terminated.
std::string Digits(const std::uint8_t* text) {
  return reinterpret_cast<const char*>(text);
}

// The files' local times are Japan's, nine hours ahead of UTC, unless a
// test says otherwise.
struct HeaderBlockTest : ::testing::Test {
  // Declared first, so the zone is set before the other members are built and given up after they
  // are gone.
  test::ScopedZone zone{test::kTokyoZone};
  test::TempDirectory dir;
  host::FakeClock clock;
  host::Machine machine{clock};
  // C:\NEW.BIN for DOS and dir / "NEW.BIN" for the host are the same file, which lets a test write
  // on one side and check on the other.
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

  // The data area of block 0 (the rest stays zero, as the fill is).
  void SetBlock(std::string_view data) {
    // Cleared first, or the tail of a longer block from an earlier round would follow the new
    // data. The number at index 1 stays 0, and 0xFF at index 2 is its complement.
    sys.transfer.block_buffer = {};
    sys.transfer.block_buffer[0] = kSoh;
    sys.transfer.block_buffer[2] = 0xFF;
    for (std::size_t i = 0; i < data.size(); ++i) {
      sys.transfer.block_buffer[kBlockDataOffset + i] = static_cast<std::uint8_t>(data[i]);
    }
  }
  std::string BlockData(int count) const {
    // Needs the explicit count: the data has zero bytes between its fields and would end at the
    // first one as a C string.
    return std::string(
        reinterpret_cast<const char*>(sys.transfer.block_buffer.data() + kBlockDataOffset), count);
  }
  void SetName(const std::string& name) {
    CurrentFileName& f = sys.platform.current_file_name;
    f.length = static_cast<std::uint8_t>(name.size());
    // Runs up to and including name.size() to copy the terminating zero, which length does not
    // count: LOG.TXT has length 7 and writes eight bytes. The caller keeps the name short enough
    // for f.name.
    for (std::size_t i = 0; i <= name.size(); ++i) f.name[i] = static_cast<std::uint8_t>(name[i]);
  }
  std::string Name() const { return Digits(sys.platform.current_file_name.name.data()); }
  bool ScreenShows(const std::string& text) const {
    // Looks at one row at a time, so a text that wraps onto the next row is not found.
    for (int r = 0; r < host::VideoMemory::kRows; ++r) {
      std::string row;
      for (int c = 0; c < host::VideoMemory::kColumns; ++c) row.push_back(video.At(r, c).ch);
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // A host file with a local modification time.
  void MakeFile(const std::string& path, std::size_t size, int year, int month, int day,
                int hour = 0, int minute = 0, int second = 0) {
    dir.Write(path, std::string(size, 'x'));
    std::tm tm{};
    // A tm counts years from 1900 and months from 0: 1980-01-01 goes in as 80, 0, 1.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime work out whether summer time holds. It takes the fields as
    // local time, so the zone must be set before the file is made.
    tm.tm_isdst = -1;
    // utimes takes the access time first and the modification time second; both get the same
    // moment.
    const timeval times[2] = {{.tv_sec = mktime(&tm), .tv_usec = 0},
                              {.tv_sec = mktime(&tm), .tv_usec = 0}};
    ASSERT_EQ(utimes((dir / path).c_str(), times), 0);
  }
  // A host file modified at the moment, in seconds since 1970.
  void MakeFileAt(const std::string& path, std::time_t at) {
    // The one byte matters: an empty file is announced without length digits, and such a header
    // parses as kHeaderIncomplete with no date.
    dir.Write(path, "x");
    const timeval times[2] = {{.tv_sec = at, .tv_usec = 0}, {.tv_sec = at, .tv_usec = 0}};
    ASSERT_EQ(utimes((dir / path).c_str(), times), 0);
  }
  std::time_t Modified(const std::string& path) const {
    struct stat st {};
    EXPECT_EQ(stat((dir / path).c_str(), &st), 0);
    return st.st_mtime;
  }
  std::tm LocalModified(const std::string& path) const {
    struct stat st {};
    EXPECT_EQ(stat((dir / path).c_str(), &st), 0);
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    return tm;
  }
};

// One block and what the parser must leave behind. data is a view with a length because zero bytes
// separate the fields. The members own no text, so strings built at run time have to outlive the
// table.
struct ParseCase {
  const char* name;
  std::string_view data;
  int result;
  const char* file_name;
  const char* length_text;
  std::uint32_t ten_thousands;
  std::uint16_t remainder;
  const char* date;
};

TEST_F(HeaderBlockTest, ParseTakesNameLengthAndDate) {
  const std::string longest(56, 'L');
  const std::string too_long(57, 'L');
  // The zero byte is a literal of its own because \0 followed by a digit is read as one octal
  // escape: \07 would be a single byte. The s suffix keeps the inner zeros in the string.
  const std::string longest_block = longest +
                                    "\0"
                                    "7 1\0"s;
  const std::string too_long_block = too_long +
                                     "\0"
                                     "7 1\0"s;
  // The last four length digits are the remainder and those before them the ten thousands: 9876543
  // gives 987 and 6543. The limits are tested from both sides: seven or eight length digits,
  // twelve or thirteen date digits, 56 or 57 name characters. With eight length digits the text is
  // kept, but both parts are 0 and the date stays empty.
  const ParseCase cases[] = {
      {.name = "the example",
       .data = "A.TXT\0"
               "1500 7654321\0"sv,
       .result = kHeaderComplete,
       .file_name = "A.TXT",
       .length_text = "1500",
       .ten_thousands = 0,
       .remainder = 1500,
       .date = "7654321"},
      {.name = "seven length digits split in their two parts",
       .data = "B\0"
               "9876543 1\0"sv,
       .result = kHeaderComplete,
       .file_name = "B",
       .length_text = "9876543",
       .ten_thousands = 987,
       .remainder = 6543,
       .date = "1"},
      {.name = "eight length digits",
       .data = "BIG.BIN\0"
               "12345678 14702174360\0"sv,
       .result = kHeaderIncomplete,
       .file_name = "BIG.BIN",
       .length_text = "12345678",
       .ten_thousands = 0,
       .remainder = 0,
       .date = ""},
      {.name = "an empty file: no length digits",
       .data = "E.TXT\0"
               " 14702174360\0"sv,
       .result = kHeaderIncomplete,
       .file_name = "E.TXT",
       .length_text = "",
       .ten_thousands = 0,
       .remainder = 0,
       .date = ""},
      {.name = "a length without a date",
       .data = "N.DAT\0"
               "100\0"sv,
       .result = kHeaderIncomplete,
       .file_name = "N.DAT",
       .length_text = "100",
       .ten_thousands = 0,
       .remainder = 100,
       .date = ""},
      {.name = "twelve date digits",
       .data = "T\0"
               "5 123456701234\0"sv,
       .result = kHeaderComplete,
       .file_name = "T",
       .length_text = "5",
       .ten_thousands = 0,
       .remainder = 5,
       .date = "123456701234"},
      {.name = "thirteen date digits",
       .data = "T\0"
               "5 1234567012345\0"sv,
       .result = kHeaderIncomplete,
       .file_name = "T",
       .length_text = "5",
       .ten_thousands = 0,
       .remainder = 5,
       .date = ""},
      {.name = "what follows the date's end is ignored",
       .data = "F\0"
               "20 17 0 9 junk\0"sv,
       .result = kHeaderComplete,
       .file_name = "F",
       .length_text = "20",
       .ten_thousands = 0,
       .remainder = 20,
       .date = "17"},
      {.name = "fifty-six name characters",
       .data = longest_block,
       .result = kHeaderComplete,
       .file_name = longest.c_str(),
       .length_text = "7",
       .ten_thousands = 0,
       .remainder = 7,
       .date = "1"},
      {.name = "fifty-seven name characters",
       .data = too_long_block,
       .result = kHeaderNoName,
       .file_name = too_long.c_str(),
       .length_text = "",
       .ten_thousands = 0,
       .remainder = 0,
       .date = ""},
      {.name = "the empty name that ends a batch",
       .data = "\0"
               "0 0\0"sv,
       .result = kHeaderNoName,
       .file_name = "",
       .length_text = "",
       .ten_thousands = 0,
       .remainder = 0,
       .date = ""},
  };
  for (const ParseCase& c : cases) {
    // An old name shows whether the parser really replaced it, even with an empty one. The rounds
    // also share one sys, so leftovers count: after 9876543, the eight-digit case must bring both
    // parts back to 0.
    SetName("OLD.NAM");
    SetBlock(c.data);
    EXPECT_EQ(ParseHeaderBlock(sys), c.result) << c.name;
    const TransferState& t = sys.transfer;
    EXPECT_EQ(Name(), c.file_name) << c.name;
    // For a refused name only the text is compared, not the length byte. The name of 57 characters
    // is still expected whole in the buffer.
    if (c.result != kHeaderNoName) {
      EXPECT_EQ(sys.platform.current_file_name.length, std::string(c.file_name).size()) << c.name;
    }
    EXPECT_EQ(Digits(t.length_text.data()), c.length_text) << c.name;
    EXPECT_EQ(t.announced_length.ten_thousands, c.ten_thousands) << c.name;
    EXPECT_EQ(t.announced_length.remainder, c.remainder) << c.name;
    EXPECT_EQ(Digits(t.date_digits.data()), c.date) << c.name;
    EXPECT_EQ(t.date_digit_count, std::string(c.date).size()) << c.name;
  }
}

TEST_F(HeaderBlockTest, ANonDigitInTheLengthZeroesItsPartAndSaysSo) {
  // Four characters belong to the remainder alone, so the A makes it 0 as a whole, not 12 or 124.
  // The result is still kHeaderComplete: a bad digit does not stop the parse.
  SetBlock(
      "X\0"
      "12A4 1\0"sv);
  EXPECT_EQ(ParseHeaderBlock(sys), kHeaderComplete);
  EXPECT_EQ(sys.transfer.announced_length.ten_thousands, 0u);
  EXPECT_EQ(sys.transfer.announced_length.remainder, 0);
  EXPECT_EQ(Digits(sys.transfer.length_text.data()), "12A4");
  EXPECT_TRUE(ScreenShows("decimal number is improper"));

  // Only the part that holds the non-digit is lost.
  SetBlock(
      "X\0"
      "A001500 1\0"sv);
  // The parts are A00 and 1500, so the first becomes 0 and the second is kept.
  EXPECT_EQ(ParseHeaderBlock(sys), kHeaderComplete);
  EXPECT_EQ(sys.transfer.announced_length.ten_thousands, 0u);
  EXPECT_EQ(sys.transfer.announced_length.remainder, 1500);
  // The parts are 300 and 1:00. The colon comes right after 9 in ASCII, so it tests the upper edge
  // of the digit range.
  SetBlock(
      "X\0"
      "3001:00 1\0"sv);
  EXPECT_EQ(ParseHeaderBlock(sys), kHeaderComplete);
  EXPECT_EQ(sys.transfer.announced_length.ten_thousands, 300u);
  EXPECT_EQ(sys.transfer.announced_length.remainder, 0);
}

TEST_F(HeaderBlockTest, BuildAnnouncesBaseNameSizeAndUtcOctalTime) {
  dir.MakeDirectory("DATA");
  // Midnight of 1980-01-01 in Tokyo is 15:00 UTC the day before, 315500400 seconds after 1970, or
  // 2263423560 in octal.
  MakeFile("DATA/REPORT.TXT", 1500, 1980, 1, 1);
  SetName("C:\\DATA\\REPORT.TXT");
  ASSERT_EQ(BuildHeaderBlock(sys), 0);
  // 27 bytes are ten name characters, a zero, four length digits, a space, ten octal digits and
  // the last zero.
  EXPECT_EQ(BlockData(27),
            "REPORT.TXT\0"
            "1500 2263423560\0"sv);
  // header_end is the index of that last zero, counted from the start of the block and not of its
  // data.
  EXPECT_EQ(sys.transfer.header_end, kBlockDataOffset + 26);
  // The name in the file-name buffer is left as it was.
  EXPECT_EQ(Name(), "C:\\DATA\\REPORT.TXT");
}

// host_path and given name the same file, one for the host and one for DOS. They may differ in
// case, separators and encoding.
struct BuildCase {
  const char* name;
  const char* host_path;
  std::size_t size;
  const char* given;
  std::string_view data;
};

TEST_F(HeaderBlockTest, BuildWritesTheNameAsGivenAfterItsPath) {
  dir.MakeDirectory("DATA");
  const BuildCase cases[] = {
      {.name = "an empty file has no length digits",
       .host_path = "E.TXT",
       .size = 0,
       .given = "C:\\E.TXT",
       .data = "E.TXT\0"
               " 2263423560\0"sv},
      {.name = "the case the user typed",
       .host_path = "DATA/REPORT.TXT",
       .size = 70000,
       .given = "c:\\data\\report.txt",
       .data = "report.txt\0"
               "70000 2263423560\0"sv},
      {.name = "slashes separate too",
       .host_path = "DATA/S.BIN",
       .size = 1,
       .given = "C:/DATA/S.BIN",
       .data = "S.BIN\0"
               "1 2263423560\0"sv},
      // 表 is 95h 5Ch: its trail byte is no separator.
      {.name = "a double-byte name",
       .host_path = "DATA/\xE8\xA1\xA8.TXT",
       .size = 2,
       .given = "C:\\DATA\\\x95\x5C.TXT",
       .data = "\x95\x5C.TXT\0"
               "2 2263423560\0"sv},
  };
  for (const BuildCase& c : cases) {
    MakeFile(c.host_path, c.size, 1980, 1, 1);
    SetName(c.given);
    // A filler other than zero shows that the builder writes the separating and closing zeros
    // itself.
    sys.transfer.block_buffer.fill(0xEE);
    ASSERT_EQ(BuildHeaderBlock(sys), 0) << c.name;
    EXPECT_EQ(BlockData(static_cast<int>(c.data.size())), c.data) << c.name;
    // One less than the size, because the view includes the closing zero: the empty file's 18
    // bytes put it at data offset 17.
    EXPECT_EQ(sys.transfer.header_end, kBlockDataOffset + c.data.size() - 1) << c.name;
  }
}

TEST_F(HeaderBlockTest, BuildFailsForAMissingFile) {
  SetName("C:\\NONE.BIN");
  EXPECT_EQ(BuildHeaderBlock(sys), 1);
}

TEST_F(HeaderBlockTest, ABuiltHeaderParsesBackToTheFilesStamp) {
  MakeFile("LOG.TXT", 123456, 2024, 12, 24, 23, 30, 46);
  SetName("C:\\LOG.TXT");
  ASSERT_EQ(BuildHeaderBlock(sys), 0);
  // Reads the stamp through DOS, so the value to compare with does not come from the header.
  ASSERT_EQ(FileOpen(sys, kSlotStamp, U("C:\\LOG.TXT"), kOpenRead), 0);
  const FileStampResult stamp = GetFileStamp(sys, kSlotStamp);
  ASSERT_EQ(FileClose(sys, kSlotStamp), 0);
  // Parses the block the builder left in the buffer. This also replaces the current file name,
  // which goes from the full path to LOG.TXT.
  ASSERT_EQ(ParseHeaderBlock(sys), kHeaderComplete);
  EXPECT_EQ(Name(), "LOG.TXT");
  EXPECT_EQ(sys.transfer.announced_length.ten_thousands, 12u);
  EXPECT_EQ(sys.transfer.announced_length.remainder, 3456);
  // 9 * 3600 is Tokyo's offset in seconds and must agree with the fixture's zone. DOS stores
  // seconds in steps of two, so the even 46 comes back unchanged.
  const host::FileStamp back =
      HeaderTimeToStamp(sys.transfer.date_digits.data(), sys.transfer.date_digit_count, 9 * 3600);
  EXPECT_EQ(back.date, stamp.stamp.date);
  EXPECT_EQ(back.time, stamp.stamp.time);
}

TEST_F(HeaderBlockTest, SetFileTimeDatesTheTransferFileInLocalTime) {
  struct Case {
    const char* digits;
    int year, month, day, hour, minute, second;
  };
  // DOS dates begin in 1980, so the 1972 moment keeps month, day and hour but gets that year.
  // Octal 404300400 is 68256000 seconds, 790 whole days after 1970-01-01, and Tokyo's nine hours
  // turn that midnight into 09:00.
  const Case cases[] = {
      // 1972-03-01 00:00 UTC, stamped in 1980 at 09:00.
      {.digits = "404300400",
       .year = 1980,
       .month = 3,
       .day = 1,
       .hour = 9,
       .minute = 0,
       .second = 0},
      // 2024-12-24 14:30:46 UTC.
      {.digits = "14732542626",
       .year = 2024,
       .month = 12,
       .day = 24,
       .hour = 23,
       .minute = 30,
       .second = 46},
  };
  for (const Case& c : cases) {
    // The file stays open in the transfer slot while it is dated; the host looks at its time only
    // after the close.
    ASSERT_EQ(FileCreate(sys, kSlotTransfer, U("C:\\NEW.BIN"), 0), 0);
    // The length is the digit 0 and not left out, since a header without length digits is
    // incomplete. The joined string lives until SetBlock returns, and by then its bytes are
    // copied.
    SetBlock(
        "NEW.BIN\0"
        "0 "s +
        c.digits + "\0"s);
    ASSERT_EQ(ParseHeaderBlock(sys), kHeaderComplete);
    SetFileTimeFromHeader(sys);
    ASSERT_EQ(FileClose(sys, kSlotTransfer), 0);
    const std::tm tm = LocalModified("NEW.BIN");
    EXPECT_EQ(tm.tm_year + 1900, c.year) << c.digits;
    EXPECT_EQ(tm.tm_mon + 1, c.month) << c.digits;
    EXPECT_EQ(tm.tm_mday, c.day) << c.digits;
    EXPECT_EQ(tm.tm_hour, c.hour) << c.digits;
    EXPECT_EQ(tm.tm_min, c.minute) << c.digits;
    EXPECT_EQ(tm.tm_sec, c.second) << c.digits;
  }
}

// A file's time goes out as the moment it is, in seconds since 1970 UTC,
// and a received one dates the file at that moment, whatever zone the host
// keeps its local time in and whether summer time holds then.
TEST_F(HeaderBlockTest, AFileTimeKeepsItsMomentThroughTheHeaderInEveryZone) {
  struct Case {
    const char* name;
    const char* zone;
    std::time_t at;  // even: DOS keeps no odd second
  };
  // Berlin and New York come in both seasons because their offset moves by an hour: 10:00 UTC is
  // 12:00 in Berlin in July but 11:00 in January. One fixed offset for the zone would fail one of
  // the two.
  const Case cases[] = {
      {.name = "UTC", .zone = test::kUtcZone, .at = 1715000000},  // 2024-05-06 12:53:20
      {.name = "Berlin, summer", .zone = test::kBerlinZone, .at = 1721037600},  // 07-15 10:00
      {.name = "Berlin, winter", .zone = test::kBerlinZone, .at = 1705312800},  // 01-15 10:00
      // 2024-06-01 03:15:42 UTC is the evening before there.
      {.name = "New York, summer", .zone = test::kNewYorkZone, .at = 1717211742},
      {.name = "New York, winter", .zone = test::kNewYorkZone, .at = 1732069800},  // 11-20 02:30
      {.name = "Tokyo", .zone = test::kTokyoZone, .at = 946670400},  // 1999-12-31 20:00
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hides the fixture's zone for this round. It has to stay in force from building the header to
    // dating the new file, as both convert between local time and UTC.
    const test::ScopedZone zone(c.zone);
    MakeFileAt("SENT.BIN", c.at);
    SetName("SENT.BIN");
    ASSERT_EQ(BuildHeaderBlock(sys), 0);
    ASSERT_EQ(ParseHeaderBlock(sys), kHeaderComplete);
    std::time_t announced = 0;
    // Folds the octal digits from the left: 17 becomes 1 * 8 + 7 = 15. Checking this value by
    // itself catches two conversion errors that would cancel out in the received file's time.
    for (int i = 0; i < sys.transfer.date_digit_count; ++i) {
      announced = announced * 8 + (sys.transfer.date_digits[i] - '0');
    }
    EXPECT_EQ(announced, c.at) << "the header's time";

    ASSERT_EQ(FileCreate(sys, kSlotTransfer, U("C:\\NEW.BIN"), 0), 0);
    SetFileTimeFromHeader(sys);
    ASSERT_EQ(FileClose(sys, kSlotTransfer), 0);
    EXPECT_EQ(Modified("NEW.BIN"), c.at) << "the received file's time";
  }
}

TEST(Decimal32ToText, WritesDigitsWithoutLeadingZeros) {
  struct Case {
    std::uint32_t value;
    const char* text;
  };
  // Zero gives an empty text, not "0". Values such as 10000 and 99990001 show that only leading
  // zeros are dropped and those inside the number stay.
  const Case cases[] = {
      {.value = 0, .text = ""},
      {.value = 7, .text = "7"},
      {.value = 8192, .text = "8192"},
      {.value = 9999, .text = "9999"},
      {.value = 10000, .text = "10000"},
      {.value = 16384, .text = "16384"},
      {.value = 99990001, .text = "99990001"},
      {.value = 100000000, .text = "100000000"},
      {.value = 1500, .text = "1500"},
      {.value = 10485760, .text = "10485760"},
      {.value = 2147483648U, .text = "2147483648"},
      {.value = 4294967295U, .text = "4294967295"},
  };
  for (const Case& c : cases) {
    // Room for the longest result, ten digits and the closing zero. The filler makes sure that
    // this zero comes from the call.
    std::uint8_t out[12];
    std::fill(std::begin(out), std::end(out), 0xEE);
    const int length = Decimal32ToText(c.value, out);
    EXPECT_EQ(Digits(out), c.text) << c.value;
    EXPECT_EQ(length, static_cast<int>(std::string(c.text).size())) << c.value;
  }
  // Starts at 1 because std::to_string writes "0" for zero. The values run 1, 20, 77, 248 and so
  // on and wrap at 32 bits several times until 4257693032 passes the bound. Another factor, addend
  // or bound changes where the loop ends, or whether it does.
  for (std::uint32_t value = 1; value < 4'000'000'000U; value = value * 3 + 17) {
    std::uint8_t out[12];
    Decimal32ToText(value, out);
    EXPECT_EQ(Digits(out), std::to_string(value));
  }
}

}  // namespace
}  // namespace kvt
