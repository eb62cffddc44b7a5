// The backlog file: what BacklogSave writes for the held lines, what
// BacklogLoad makes of a file (its own, a short or a foreign one, random
// bytes, 10 MiB), and saves that fail.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "platform/file_errors.h"
#include "platform/file_slots.h"
#include "support/notice_board.h"
#include "support/temp_directory.h"
#include "support/unique_files.h"
#include "support/working_directory.h"
#include "tools/backlog.h"
#include "tools/backlog_lines.h"
#include "tools/observed_dos_rig.h"

namespace kvt::testing {
namespace {

const std::string kFull(kBacklogLineSize, 'x');

struct FileRig : ObservedDosRig {
  bool Save() { return BacklogSave(sys, kBacklogFileName); }
  std::string Saved() const { return dir.Read("zxbklog"); }
};

// What the store makes of the bytes fed one at a time, up to the first
// Ctrl-Z: what the loader must make of the same file.
std::vector<std::string> StoredDirectly(const std::string& bytes) {
  ConsoleBench bench;
  StoreBytes(bench.sys, bytes.substr(0, bytes.find('\x1a')));
  return HeldLines(bench.sys.backlog);
}

struct SaveCase {
  const char* name;
  std::string received;
  std::string file;
};

TEST(BacklogSaveTest, WritesEveryHeldLineOldestFirstWithCrLf) {
  const SaveCase cases[] = {
      {.name = "empty backlog", .received = "", .file = "\r\n"},
      {.name = "lines and a partial one", .received = "AB\r\nX", .file = "AB\r\nX\r\n"},
      {.name = "the current line empty",
       .received = "one\r\ntwo\r\n",
       .file = "one\r\ntwo\r\n\r\n"},
      {.name = "a full line then CR", .received = kFull + "\r", .file = kFull + "\r\n\r\n\r\n"},
      {.name = "ESC as caret, high bytes as they are",
       .received = "\x1b[31m\x93\xfa\r",
       .file = "^[31m\x93\xfa\r\n\r\n"},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    FileRig rig;
    StoreBytes(rig.sys, c.received);
    EXPECT_TRUE(rig.Save());
    EXPECT_EQ(rig.Saved(), c.file);
    EXPECT_FALSE(rig.AnyErrorFlag());
    EXPECT_EQ(SlotHandle(rig.sys, kSlotBacklog), 0) << "the file is closed";
  }
}

TEST(BacklogSaveTest, AWrappedRingIsWrittenFromItsOldestLine) {
  FileRig rig;
  std::string expected;
  for (int n = 1; n <= kBacklogLines + 100; ++n) {
    StoreBytes(rig.sys, NumberedFullLine(n));
    if (n > 100 + 1) expected += NumberedFullLine(n) + "\r\n";
  }
  expected += "\r\n";  // the current line, empty
  ASSERT_EQ(rig.sys.backlog.current_line, 100 * kBacklogLineSize);
  EXPECT_TRUE(rig.Save());
  EXPECT_EQ(rig.Saved(), expected);
}

// Load, then save: each line of the file comes back, and the file's last
// line end opens one more empty line.
TEST(BacklogLoadTest, ASavedBacklogComesBackLineForLine) {
  FileRig first;
  for (int n = 1; n <= kBacklogLines + 7; ++n)
    StoreBytes(first.sys, "line " + std::to_string(n) + "\r\n");
  StoreBytes(first.sys, "partial");
  ASSERT_TRUE(first.Save());
  const std::vector<std::string> saved = HeldLines(first.sys.backlog);
  const std::string file = first.Saved();

  FileRig second;
  second.dir.Write("zxbklog", file);
  BacklogLoad(second.sys);
  std::vector<std::string> expected(saved.begin() + 1, saved.end());
  expected.emplace_back();
  EXPECT_EQ(HeldLines(second.sys.backlog), expected)
      << "the ring was full: the oldest line gave way";
  EXPECT_EQ(SlotHandle(second.sys, kSlotBacklog), 0);
}

struct LoadCase {
  const char* name;
  std::string file;
  std::vector<std::string> lines;
};

TEST(BacklogLoadTest, MakesOfAFileWhatTheStoreMakesOfItsBytes) {
  const LoadCase cases[] = {
      {.name = "short: no line end", .file = "abc", .lines = {"abc"}},
      {.name = "one byte", .file = "\r", .lines = {"", ""}},
      {.name = "empty file", .file = "", .lines = {""}},
      {.name = "LF-only lines", .file = "a\nb\n", .lines = {"ab"}},
      {.name = "NUL and control bytes dropped",
       .file = std::string("a\0b\x07\tc\r\n", 8),
       .lines = {"abc", ""}},
      {.name = "broken Shift-JIS kept byte for byte",
       .file = "\x93\r\n\xfa\x81\r\n\x81",
       .lines = {"\x93", "\xfa\x81", "\x81"}},
      {.name = "Ctrl-Z ends the file",
       .file = "one\r\ntw\x1ao\r\nthree\r\n",
       .lines = {"one", "tw"}},
      {.name = "a long line wraps",
       .file = std::string(170, 'y'),
       .lines = {std::string(80, 'y'), std::string(80, 'y'), std::string(10, 'y')}},
      {.name = "ESC stored as caret", .file = "\x1b[2J\r\n", .lines = {"^[2J", ""}},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    FileRig rig;
    rig.dir.Write("zxbklog", c.file);
    BacklogLoad(rig.sys);
    EXPECT_EQ(HeldLines(rig.sys.backlog), c.lines);
    EXPECT_EQ(SlotHandle(rig.sys, kSlotBacklog), 0);
  }
}

TEST(BacklogLoadTest, NoFileOrADirectoryLeavesTheBacklogEmpty) {
  for (const bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "zxbklog is a directory" : "no zxbklog");
    FileRig rig;
    if (directory) rig.dir.MakeDirectory("zxbklog");
    BacklogLoad(rig.sys);
    EXPECT_EQ(HeldLines(rig.sys.backlog), std::vector<std::string>{""});
    EXPECT_EQ(rig.sys.backlog.write_pos, 0);
    EXPECT_EQ(SlotHandle(rig.sys, kSlotBacklog), 0);
    const host::VideoMemory untouched;
    for (int c = 0; c < host::VideoMemory::kColumns; ++c) {
      EXPECT_EQ(rig.video.At(0, c), untouched.At(0, c)) << "nothing is shown";
    }
  }
}

// Files of random bytes, and one of 10 MiB: the loader reads them in
// blocks, gives up nothing on the way and ends as the store fed byte by
// byte ends.
TEST(BacklogLoadTest, RandomBytesLoadAsTheStoreWouldTakeThem) {
  std::mt19937 random(6003);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    std::string file(1 + random() % 40'000, '\0');
    // Ctrl-Z is rare, so most files are read to their end.
    for (char& c : file) {
      c = static_cast<char>(random() % 256);
      if (c == '\x1a' && random() % 8 != 0) c = 'z';
    }
    FileRig rig;
    rig.dir.Write("zxbklog", file);
    BacklogLoad(rig.sys);
    const BacklogState& b = rig.sys.backlog;
    EXPECT_EQ(HeldLines(b), StoredDirectly(file));
    EXPECT_EQ(b.current_line % kBacklogLineSize, 0);
    EXPECT_GE(b.write_pos, b.current_line);
    EXPECT_LT(b.write_pos, b.current_line + kBacklogLineSize);
    EXPECT_EQ(SlotHandle(rig.sys, kSlotBacklog), 0);
  }
}

TEST(BacklogLoadTest, TenMebibytesAreReadInBlocks) {
  std::string file;
  file.reserve(std::size_t{10} << 20);
  for (int n = 0; file.size() < (std::size_t{10} << 20); ++n) {
    file +=
        "row " + std::to_string(n) + std::string(static_cast<std::size_t>(n % 120), '-') + "\r\n";
  }
  file.resize(std::size_t{10} << 20);
  FileRig rig;
  rig.dir.Write("zxbklog", file);
  BacklogLoad(rig.sys);
  EXPECT_EQ(HeldLines(rig.sys.backlog), StoredDirectly(file));
  EXPECT_EQ(HeldLines(rig.sys.backlog).size(), static_cast<std::size_t>(kBacklogLines));
  // A DOS call per block, not per byte.
  EXPECT_LE(rig.dos.reads(), static_cast<int>(file.size() / 512) + 2);
}

TEST(BacklogSaveTest, ASaveThatCannotCreateTheFileFailsWithTheErrorFlag) {
  FileRig rig;
  rig.dir.MakeDirectory("zxbklog");
  StoreBytes(rig.sys, "kept\r\n");
  EXPECT_FALSE(rig.Save());
  EXPECT_TRUE(rig.AnyErrorFlag());
  EXPECT_EQ(SlotHandle(rig.sys, kSlotBacklog), 0);
  EXPECT_EQ(HeldLines(rig.sys.backlog), (std::vector<std::string>{"kept", ""}));
}

// A write cut short, by the file size limit or by a full disk: the save
// reports failure, the old file is there byte for byte with nothing left
// beside it, the notice says why, and the cause is still in the flags.
TEST(BacklogSaveTest, AWriteCutShortKeepsTheOldFileAndSaysWhy) {
  struct Case {
    const char* name;
    bool size_limit;  // else a disk with room for 1000 bytes
    const char* notice;
  };
  const Case cases[] = {
      {.name = "the file size limit",
       .size_limit = true,
       .notice = "zxbklog not saved: File too large"},
      {.name = "a full disk",
       .size_limit = false,
       .notice = "zxbklog not saved: No space left on device"},
  };
  std::string old;
  for (int n = 1; n <= 80; ++n) old += NumberedFullLine(n) + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileRig rig;
    rig.dir.Write("zxbklog", old);
    for (int n = 1; n <= 50; ++n) StoreBytes(rig.sys, NumberedFullLine(n));
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lower = saved;
    lower.rlim_cur = 1000;
    if (c.size_limit) {
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lower), 0);
    } else {
      rig.dos.disk_room = 1000;
    }
    SaveNotice failure;
    const bool result = BacklogSave(rig.sys, kBacklogFileName, failure);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(result);
    EXPECT_EQ(rig.Saved(), old);
    EXPECT_EQ(test::UniqueFilesIn(rig.dir.path()), std::vector<std::string>{});
    EXPECT_EQ(rig.notices.notice, c.notice);
    EXPECT_EQ(failure.Text(), c.notice);
    EXPECT_EQ(rig.sys.platform.file_error_flags[ErrorIndex(kShortWriteCode)], 1);
    EXPECT_EQ(SlotHandle(rig.sys, kSlotBacklog), 0);
  }
}

// A save that goes through replaces the old file whole, longer or not,
// and a link named zxbklog gives way without the file it pointed at
// being written.
TEST(BacklogSaveTest, ASaveReplacesTheOldFileAndALinkInItsPlace) {
  struct Case {
    const char* name;
    bool link;  // zxbklog a link to OTHER, else a file of its own
  };
  const Case cases[] = {
      {.name = "an older, longer file", .link = false},
      {.name = "a link to another file", .link = true},
  };
  const std::string old = std::string(2000, 'o') + "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileRig rig;
    if (c.link) {
      rig.dir.Write("OTHER", old);
      ASSERT_EQ(symlink("OTHER", (rig.dir / "zxbklog").c_str()), 0);
    } else {
      rig.dir.Write("zxbklog", old);
    }
    StoreBytes(rig.sys, "new\r\nlines");
    EXPECT_TRUE(rig.Save());
    EXPECT_EQ(rig.Saved(), "new\r\nlines\r\n");
    struct stat st {};
    ASSERT_EQ(lstat((rig.dir / "zxbklog").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    if (c.link) {
      EXPECT_EQ(rig.dir.Read("OTHER"), old);
    }
    EXPECT_EQ(test::UniqueFilesIn(rig.dir.path()), std::vector<std::string>{});
    EXPECT_EQ(rig.notices.notice, "");
  }
}

// Permission bits do not stop the superuser: the save runs in a child that
// has given its rights up.
TEST(BacklogSaveTest, ADirectoryThatCannotBeWrittenFailsTheSave) {
  FileRig rig;
  StoreBytes(rig.sys, "line\r\n");
  chmod(rig.dir.path().c_str(), 0555);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const bool saved = rig.Save();
    _exit(saved ? 1 : rig.AnyErrorFlag() ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(rig.dir.path().c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved; 2: no error flag; 3: no unprivileged user";
  EXPECT_FALSE(rig.dir.Exists("zxbklog"));
}

}  // namespace
}  // namespace kvt::testing
