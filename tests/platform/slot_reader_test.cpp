// The slot reader: bytes across refills of its buffer, a file of exactly
// one buffer, an empty file, failed reads, a file that grows or is cut
// short while it is read, a FIFO read without reading ahead, the bytes
// read ahead given back, lines under both LF rules, and random files read
// through the reader and one DOS read per byte side by side.
#include "platform/slot_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/control_codes.h"
#include "platform/file_slots.h"
#include "tools/observed_dos_rig.h"

namespace kvt::testing {
namespace {

constexpr int kSlot = kSlotUploadA;
constexpr std::size_t kBuffer = SlotReader::kBufferSize;

const std::uint8_t* U(const char* s) {
  return reinterpret_cast<const std::uint8_t*>(s);
}

struct ReaderRig : ObservedDosRig {
  // The file written and opened for reading in the slot.
  void Open(const std::string& bytes, int slot = kSlot) {
    dir.Write("F.TXT", bytes);
    ASSERT_EQ(FileOpen(sys, slot, U("F.TXT"), kOpenRead), 0);
  }
  void Append(const std::string& bytes) const {
    std::ofstream(dir / "F.TXT", std::ios::binary | std::ios::app) << bytes;
  }
  // Every byte up to the first status other than kByte, which is kept.
  std::string ReadAll(SlotReader& reader) {
    std::string out;
    for (SlotByte b = reader.Next(sys);; b = reader.Next(sys)) {
      last = b.status;
      if (b.status != ReadStatus::kByte) return out;
      out += static_cast<char>(b.byte);
    }
  }
  int Flag(int index) const { return sys.platform.file_error_flags[index]; }

  ReadStatus last = ReadStatus::kByte;
};

std::string Pattern(std::size_t size) {
  std::string s;
  for (std::size_t i = 0; i < size; ++i) s += static_cast<char>((i * 7 + i / 251) % 256);
  return s;
}

TEST(SlotReaderTest, HandsOutEveryByteWithOneDosReadPerBuffer) {
  const struct {
    const char* name;
    std::size_t size;
    int reads;  // the fills, and the read that finds the end
  } cases[] = {
      {.name = "empty", .size = 0, .reads = 1},
      {.name = "one byte", .size = 1, .reads = 2},
      {.name = "one byte short of a buffer", .size = kBuffer - 1, .reads = 2},
      {.name = "exactly one buffer", .size = kBuffer, .reads = 2},
      {.name = "one byte over", .size = kBuffer + 1, .reads = 3},
      {.name = "three buffers and some", .size = 3 * kBuffer + 17, .reads = 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig rig;
    const std::string file = Pattern(c.size);
    rig.Open(file);
    SlotReader reader(kSlot);
    EXPECT_EQ(rig.ReadAll(reader), file);
    EXPECT_EQ(rig.last, ReadStatus::kEnd);
    EXPECT_EQ(rig.dos.reads(), c.reads);
    EXPECT_FALSE(rig.AnyErrorFlag());
  }
}

TEST(SlotReaderTest, TheEndIsAskedAgainSoAGrowingFileIsReadToItsNewEnd) {
  ReaderRig rig;
  rig.Open("0123456789");
  SlotReader reader(kSlot);
  std::string got;
  for (int i = 0; i < 4; ++i) got += static_cast<char>(reader.Next(rig.sys).byte);
  EXPECT_EQ(got, "0123");
  // Bytes appended after the buffer was filled, and after the end was met.
  rig.Append("abc");
  got += rig.ReadAll(reader);
  EXPECT_EQ(got, "0123456789abc");
  EXPECT_EQ(rig.last, ReadStatus::kEnd);
  rig.Append("Z");
  EXPECT_EQ(rig.ReadAll(reader), "Z");
  EXPECT_EQ(rig.last, ReadStatus::kEnd);
}

TEST(SlotReaderTest, AFailedReadIsReportedWithItsFlagAndTheNextCallReadsAgain) {
  ReaderRig rig;
  const std::string file = Pattern(2 * kBuffer + 5);
  rig.Open(file);
  rig.dos.failing_read = 2;
  SlotReader reader(kSlot);
  EXPECT_EQ(rig.ReadAll(reader), file.substr(0, kBuffer));
  EXPECT_EQ(rig.last, ReadStatus::kFailed);
  EXPECT_EQ(rig.Flag(8), 1);  // "Others"
  // The failed read moved nothing; the next call goes on where it failed.
  EXPECT_EQ(rig.ReadAll(reader), file.substr(kBuffer));
  EXPECT_EQ(rig.last, ReadStatus::kEnd);
  EXPECT_FALSE(rig.AnyErrorFlag());
}

TEST(SlotReaderTest, AClosedSlotFailsAsItsReadDoes) {
  ReaderRig rig;
  SlotReader reader(kSlot);
  EXPECT_EQ(reader.Next(rig.sys).status, ReadStatus::kFailed);
  EXPECT_EQ(rig.Flag(6), 1);  // "handle is invalid"
  std::array<std::uint8_t, 8> line{};
  const SlotLine read = reader.ReadLine(rig.sys, line, LfRule::kLoneEndsLine);
  EXPECT_EQ(read.end, LineEnd::kFailed);
  EXPECT_EQ(read.length, 0);
}

TEST(SlotReaderTest, AFailedReadInALineKeepsTheBytesBeforeIt) {
  ReaderRig rig;
  std::string file(kBuffer - 3, 'x');
  file += "abc";  // the line the buffer ends in; its end is in the next one
  file += "def\r\n";
  rig.Open(file);
  rig.dos.failing_read = 2;
  SlotReader reader(kSlot);
  std::array<std::uint8_t, 2 * kBuffer> line{};
  const SlotLine first = reader.ReadLine(rig.sys, line, LfRule::kLoneEndsLine);
  EXPECT_EQ(first.end, LineEnd::kFailed);
  EXPECT_EQ(std::string(line.begin(), line.begin() + first.length), file.substr(0, kBuffer));
}

// A FIFO is read a byte at a time: what the caller has not asked for stays
// in the FIFO for the next reader.
TEST(SlotReaderTest, AFifoIsNotReadAhead) {
  ReaderRig rig;
  ASSERT_EQ(mkfifo((rig.dir / "PIPE").c_str(), 0600), 0);
  // Read and write, so that the slot is a writer too and the open returns.
  ASSERT_EQ(FileOpen(rig.sys, kSlot, U("PIPE"), kOpenReadWrite), 0);
  const int writer = open((rig.dir / "PIPE").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "abcdef", 6), 6);
  SlotReader reader(kSlot);
  EXPECT_EQ(reader.Next(rig.sys).byte, 'a');
  EXPECT_EQ(reader.Next(rig.sys).byte, 'b');
  EXPECT_EQ(rig.dos.reads(), 2);
  // What is left is read past DOS, without waiting: DOS would wait for the
  // whole count it is asked for.
  const int other = open((rig.dir / "PIPE").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  std::array<char, 16> rest{};
  const ssize_t left = read(other, rest.data(), rest.size());
  ASSERT_GE(left, 0);
  EXPECT_EQ(std::string(rest.data(), static_cast<std::size_t>(left)), "cdef");
  close(other);
  close(writer);
  EXPECT_EQ(FileClose(rig.sys, kSlot), 0);
}

TEST(SlotReaderTest, GiveBackLeavesThePositionBehindTheLastByteHandedOut) {
  ReaderRig rig;
  const std::string file = Pattern(kBuffer + 300);
  rig.Open(file);
  {
    SlotReader reader(kSlot);
    for (int i = 0; i < 10; ++i) reader.Next(rig.sys);
    ASSERT_EQ(reader.GiveBack(rig.sys), 0);
    EXPECT_EQ(FileSeek(rig.sys, kSlot, kSeekFromCurrent, 0).position, 10u);
    // Given back, the reader reads on from there.
    EXPECT_EQ(reader.Next(rig.sys).byte, static_cast<std::uint8_t>(file[10]));
    ASSERT_EQ(reader.GiveBack(rig.sys), 0);
  }
  // A reader that comes after finds the file as it now stands.
  ASSERT_EQ(FileSeek(rig.sys, kSlot, kSeekFromCurrent, 0).position, 11u);
  rig.dir.Write("F.TXT", "0123456789ABCDEF");
  SlotReader after(kSlot);
  EXPECT_EQ(rig.ReadAll(after), "BCDEF");
  // Nothing ahead: no DOS call.
  const int reads = rig.dos.reads();
  EXPECT_EQ(after.GiveBack(rig.sys), 0);
  EXPECT_EQ(rig.dos.reads(), reads);
  EXPECT_FALSE(rig.AnyErrorFlag());
}

TEST(SlotReaderTest, OneByteReadsSeeAFileCutShortAtOnce) {
  for (const ReadSize size : {ReadSize::kBuffer, ReadSize::kOneByte}) {
    SCOPED_TRACE(static_cast<int>(size));
    ReaderRig rig;
    rig.Open("0123456789");
    SlotReader reader(kSlot, size);
    EXPECT_EQ(reader.Next(rig.sys).byte, '0');
    EXPECT_EQ(reader.Next(rig.sys).byte, '1');
    rig.dir.Write("F.TXT", "012");
    EXPECT_EQ(rig.ReadAll(reader), size == ReadSize::kOneByte ? "2" : "23456789");
    EXPECT_EQ(rig.dos.reads(), size == ReadSize::kOneByte ? 4 : 2);
  }
}

struct Line {
  LineEnd end;
  std::string text;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << static_cast<int>(line.end) << ":\"" << line.text << '"';
}

// The lines of the file up to and with the first kEndOfFile or kFailed.
std::vector<Line> Lines(ReaderRig& rig, SlotReader& reader, LfRule lf, std::size_t capacity) {
  std::vector<Line> out;
  std::vector<std::uint8_t> line(capacity);
  for (;;) {
    const SlotLine read = reader.ReadLine(rig.sys, line, lf);
    out.push_back({read.end, std::string(line.begin(), line.begin() + read.length)});
    if (read.end == LineEnd::kEndOfFile || read.end == LineEnd::kFailed) return out;
  }
}

TEST(SlotReaderTest, LinesEndAsTheRuleSays) {
  using enum LineEnd;
  const struct {
    const char* name;
    std::string file;
    LfRule lf;
    std::size_t capacity;
    std::vector<Line> lines;
  } cases[] = {
      {.name = "CR LF",
       .file = "ab\r\ncd\r\n",
       .lf = LfRule::kLoneEndsLine,
       .capacity = 8,
       .lines = {{kCr, "ab"}, {kCr, "\ncd"}, {kEndOfFile, "\n"}}},
      {.name = "lone LF and lone CR",
       .file = "ab\ncd\ref\n",
       .lf = LfRule::kLoneEndsLine,
       .capacity = 8,
       .lines = {{kLf, "ab"}, {kCr, "cd"}, {kLf, "ef"}, {kEndOfFile, ""}}},
      {.name = "empty lines of each kind",
       .file = "\r\n\n\r\r\n",
       .lf = LfRule::kLoneEndsLine,
       .capacity = 8,
       .lines = {{kCr, ""}, {kLf, "\n"}, {kCr, ""}, {kCr, ""}, {kEndOfFile, "\n"}}},
      {.name = "LF CR is two ends",
       .file = "a\n\rb",
       .lf = LfRule::kLoneEndsLine,
       .capacity = 8,
       .lines = {{kLf, "a"}, {kCr, ""}, {kEndOfFile, "b"}}},
      {.name = "a final line without an end",
       .file = "ab\r\nlast",
       .lf = LfRule::kLoneEndsLine,
       .capacity = 8,
       .lines = {{kCr, "ab"}, {kEndOfFile, "\nlast"}}},
      {.name = "Ctrl-Z ends a line and what follows is read on",
       .file = "ab\x1a"
               "cd\r\n",
       .lf = LfRule::kLoneEndsLine,
       .capacity = 8,
       .lines = {{kCtrlZ, "ab"}, {kCr, "cd"}, {kEndOfFile, "\n"}}},
      {.name = "LF after Ctrl-Z is a line end",
       .file = "\r\x1a\n",
       .lf = LfRule::kLoneEndsLine,
       .capacity = 8,
       .lines = {{kCr, ""}, {kCtrlZ, ""}, {kLf, ""}, {kEndOfFile, ""}}},
      {.name = "a full line leaves its next byte",
       .file = "abcdef\r\n",
       .lf = LfRule::kLoneEndsLine,
       .capacity = 3,
       .lines = {{kFull, "abc"}, {kFull, "def"}, {kCr, ""}, {kEndOfFile, "\n"}}},
      {.name = "the LF of a CR LF counts toward the next line",
       .file = "ab\r\ncde",
       .lf = LfRule::kLoneEndsLine,
       .capacity = 3,
       .lines = {{kCr, "ab"}, {kFull, "\ncd"}, {kEndOfFile, "e"}}},
      {.name = "LF skipped: only CR ends",
       .file = "ab\ncd\r\n\nef\r",
       .lf = LfRule::kSkipped,
       .capacity = 8,
       .lines = {{kCr, "abcd"}, {kCr, "ef"}, {kEndOfFile, ""}}},
      {.name = "LF skipped, a lone CR is an empty line",
       .file = "\r\n\r\n\x1a",
       .lf = LfRule::kSkipped,
       .capacity = 8,
       .lines = {{kCr, ""}, {kCr, ""}, {kCtrlZ, ""}, {kEndOfFile, ""}}},
      {.name = "other control bytes are line bytes",
       .file = std::string("a\0\tb\x1b\r", 6),
       .lf = LfRule::kLoneEndsLine,
       .capacity = 8,
       .lines = {{kCr, std::string("a\0\tb\x1b", 5)}, {kEndOfFile, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig rig;
    rig.Open(c.file);
    SlotReader reader(kSlot);
    EXPECT_EQ(Lines(rig, reader, c.lf, c.capacity), c.lines);
  }
}

// A CR at the last byte of a buffer and its LF at the first of the next:
// the LF is still known to follow the CR. And lines that span a refill come
// out whole.
TEST(SlotReaderTest, LinesAcrossRefillsAreWhole) {
  ReaderRig rig;
  const std::string first(kBuffer - 1, 'a');
  const std::string second(kBuffer + 10, 'b');
  rig.Open(first + "\r\n" + second + "\nc");
  SlotReader reader(kSlot);
  EXPECT_EQ(Lines(rig, reader, LfRule::kLoneEndsLine, 3 * kBuffer),
            (std::vector<Line>{
                {LineEnd::kCr, first}, {LineEnd::kLf, "\n" + second}, {LineEnd::kEndOfFile, "c"}}));
  EXPECT_EQ(rig.dos.reads(), 4);
}

// The slow path: one DOS read per byte, and the line rule as plainly as
// it can be written.
class ByteAtATime {
 public:
  ByteAtATime(System& sys, int slot) : sys_(sys), slot_(slot) {}

  int Rewind() {
    after_cr_ = false;
    return FileSeek(sys_, slot_, kSeekFromStart, 0).result;
  }

  SlotByte Next() {
    std::uint8_t b = 0;
    const FileCount read = FileRead(sys_, slot_, &b, 1);
    if (read.result != 0) return {.status = ReadStatus::kFailed};
    if (read.count == 0) return {.status = ReadStatus::kEnd};
    after_cr_ = b == kCr;
    return {.status = ReadStatus::kByte, .byte = b};
  }
  Line ReadLine(LfRule lf, std::size_t capacity) {
    Line line{LineEnd::kFull, ""};
    while (line.text.size() < capacity) {
      const bool follows_cr = after_cr_;
      const SlotByte b = Next();
      if (b.status == ReadStatus::kEnd) return {LineEnd::kEndOfFile, line.text};
      if (b.status == ReadStatus::kFailed) return {LineEnd::kFailed, line.text};
      if (b.byte == kCr) return {LineEnd::kCr, line.text};
      if (b.byte == kSub) return {LineEnd::kCtrlZ, line.text};
      if (b.byte == kLf && lf == LfRule::kSkipped) continue;
      if (b.byte == kLf && !follows_cr) return {LineEnd::kLf, line.text};
      line.text += static_cast<char>(b.byte);
    }
    return line;
  }

 private:
  System& sys_;
  int slot_;
  bool after_cr_ = false;
};

TEST(SlotReaderTest, RandomFilesReadAsOneDosReadPerByteReadsThem) {
  std::mt19937 random(20270105);
  const char kAlphabet[] = "\r\n\r\n\x1a xyz";
  for (int life = 0; life < 60; ++life) {
    SCOPED_TRACE(life);
    std::string file(random() % (4 * kBuffer), ' ');
    for (char& c : file) c = kAlphabet[random() % (sizeof kAlphabet - 1)];
    ReaderRig rig;
    rig.Open(file, kSlot);
    ASSERT_EQ(FileOpen(rig.sys, kSlotUploadB, U("F.TXT"), kOpenRead), 0);
    SlotReader fast(kSlot);
    ByteAtATime slow(rig.sys, kSlotUploadB);
    std::vector<std::uint8_t> line(1 + random() % 300);
    int rewinds = 0;
    for (bool ended = false; !ended;) {
      const unsigned step = random() % 20;
      if (step == 0) {
        // The fast reader gives its bytes back; the file read on from
        // there, by either, is the same.
        ASSERT_EQ(fast.GiveBack(rig.sys), 0);
        ASSERT_EQ(FileSeek(rig.sys, kSlot, kSeekFromCurrent, 0).position,
                  FileSeek(rig.sys, kSlotUploadB, kSeekFromCurrent, 0).position);
      } else if (step == 1 && rewinds < 3) {
        ++rewinds;
        ASSERT_EQ(fast.GiveBack(rig.sys), 0);
        ASSERT_EQ(FileSeek(rig.sys, kSlot, kSeekFromStart, 0).result, 0);
        fast = SlotReader(kSlot);
        ASSERT_EQ(slow.Rewind(), 0);
      } else if (step < 8) {
        const SlotByte a = fast.Next(rig.sys);
        const SlotByte b = slow.Next();
        ASSERT_EQ(a.status, b.status);
        ASSERT_EQ(a.byte, b.byte);
        ended = a.status == ReadStatus::kEnd;
      } else {
        const LfRule lf = random() % 2 == 0 ? LfRule::kLoneEndsLine : LfRule::kSkipped;
        const SlotLine a = fast.ReadLine(rig.sys, line, lf);
        const Line b = slow.ReadLine(lf, line.size());
        ASSERT_EQ((Line{a.end, std::string(line.begin(), line.begin() + a.length)}), b);
        ended = a.end == LineEnd::kEndOfFile;
      }
    }
  }
}

}  // namespace
}  // namespace kvt::testing
