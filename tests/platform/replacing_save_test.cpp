// Saves that replace their target only once the new file is whole: what a
// save that goes through leaves (the new bytes, an old tail kept on
// request, nothing beside it, a link replaced rather than followed), and
// what one that fails leaves (the old file byte for byte, nothing beside
// it, the reason in the host's words, the cause in the error flags).
#include "platform/replacing_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_fixture.h"
#include "platform/file_errors.h"
#include "platform/file_slots.h"
#include "support/temp_directory.h"
#include "support/unique_files.h"
#include "support/working_directory.h"
#include "tools/observed_dos_rig.h"

namespace kvt::testing {
namespace {

using test::UniqueFilesIn;

const std::uint8_t* Bytes(const char* text) {
  return reinterpret_cast<const std::uint8_t*>(text);
}

struct SaveRig : ObservedDosRig {
  std::string reason;

  // A whole save to the name through slot 4: the text in one write, then
  // the old file from `tail_from` on when asked for. Returns its result.
  bool Save(const char* name, std::string_view text, std::optional<std::uint32_t> tail_from = {}) {
    ReplacingSave save;
    if (!BeginReplacingSave(sys, save, kSlotBacklog, Bytes(name))) {
      reason = save.Reason();
      return false;
    }
    bool written = FileWrite(sys, kSlotBacklog, reinterpret_cast<const std::uint8_t*>(text.data()),
                             static_cast<std::uint16_t>(text.size()))
                       .result == 0;
    if (written && tail_from) written = CopyOldTail(sys, save, *tail_from);
    const bool saved = FinishReplacingSave(sys, save, written);
    reason = save.Reason();
    return saved;
  }
};

bool IsPlainFile(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TEST(ReplacingSaveTest, ASaveThatGoesThroughReplacesTheTargetAndLeavesNothingBeside) {
  struct Case {
    const char* name;
    const char* target;     // as DOS is given it
    const char* host_path;  // the same file on the host
    std::optional<std::string> old = std::nullopt;
    std::string text;
    std::optional<std::uint32_t> tail_from = std::nullopt;
    std::string file;
  };
  const Case cases[] = {
      {.name = "no old file",
       .target = "OUT.TXT",
       .host_path = "OUT.TXT",
       .text = "new",
       .file = "new"},
      {.name = "an older, longer file is replaced whole",
       .target = "OUT.TXT",
       .host_path = "OUT.TXT",
       .old = "older and longer",
       .text = "new",
       .file = "new"},
      {.name = "the old tail past the new bytes kept",
       .target = "OUT.TXT",
       .host_path = "OUT.TXT",
       .old = "0123456789",
       .text = "ab",
       .tail_from = 2,
       .file = "ab23456789"},
      {.name = "an old file shorter than the new bytes adds nothing",
       .target = "OUT.TXT",
       .host_path = "OUT.TXT",
       .old = "01",
       .text = "abcd",
       .tail_from = 4,
       .file = "abcd"},
      {.name = "a tail longer than one block",
       .target = "OUT.TXT",
       .host_path = "OUT.TXT",
       .old = std::string(10000, 'o') + "end",
       .text = "new",
       .tail_from = 3,
       .file = "new" + std::string(9997, 'o') + "end"},
      {.name = "in a directory of its own",
       .target = "SUB\\OUT.TXT",
       .host_path = "SUB/OUT.TXT",
       .old = "old",
       .text = "new",
       .file = "new"},
      // 表 is 95h 5Ch: its trail byte is no separator, so the new file is
      // made in the current directory, not in a directory "\x95".
      {.name = "a name whose double-byte character ends in 5Ch",
       .target = "\x95\x5C.TXT",
       .host_path = "表.TXT",
       .old = "old",
       .text = "new",
       .file = "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveRig rig;
    rig.dir.MakeDirectory("SUB");
    if (c.old) rig.dir.Write(c.host_path, *c.old);
    EXPECT_TRUE(rig.Save(c.target, c.text, c.tail_from)) << rig.reason;
    EXPECT_EQ(rig.dir.Read(c.host_path), c.file);
    EXPECT_TRUE(IsPlainFile(rig.dir / c.host_path));
    EXPECT_EQ(UniqueFilesIn(rig.dir.path()), std::vector<std::string>{});
    EXPECT_EQ(UniqueFilesIn(rig.dir / "SUB"), std::vector<std::string>{});
    EXPECT_EQ(SlotHandle(rig.sys, kSlotBacklog), 0);
    EXPECT_FALSE(rig.AnyErrorFlag());
    EXPECT_EQ(rig.reason, "");
  }
}

// The link itself gives way to the new file; what it pointed at keeps its
// bytes. An old tail is read through the link, as the old file was.
TEST(ReplacingSaveTest, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
  struct Case {
    const char* name;
    const char* points_at;  // relative to the test's directory, or absolute
    std::optional<std::string> pointed_bytes = std::nullopt;
    std::string file;
  };
  const Case cases[] = {
      {.name = "a link to a file elsewhere",
       .points_at = "ELSE/REAL.TXT",
       .pointed_bytes = "real bytes",
       .file = "NEWl bytes"},
      {.name = "a dangling link", .points_at = "ELSE/GONE.TXT", .file = "NEW"},
      {.name = "a link to a device", .points_at = "/dev/full", .file = "NEW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveRig rig;
    rig.dir.MakeDirectory("ELSE");
    if (c.pointed_bytes) rig.dir.Write(c.points_at, *c.pointed_bytes);
    const std::string pointed = c.points_at[0] == '/' ? c.points_at : rig.dir / c.points_at;
    ASSERT_EQ(symlink(pointed.c_str(), (rig.dir / "OUT.TXT").c_str()), 0);
    EXPECT_TRUE(rig.Save("OUT.TXT", "NEW", 3)) << rig.reason;
    EXPECT_TRUE(IsPlainFile(rig.dir / "OUT.TXT"));
    EXPECT_EQ(rig.dir.Read("OUT.TXT"), c.file);
    if (c.pointed_bytes) {
      EXPECT_EQ(rig.dir.Read(c.points_at), *c.pointed_bytes);
    }
    EXPECT_FALSE(rig.dir.Exists("ELSE/GONE.TXT"));
    EXPECT_EQ(UniqueFilesIn(rig.dir.path()), std::vector<std::string>{});
  }
}

// The disk fills during the new bytes or during the old tail: the old
// file is what it was, the new one is gone, and the host's words say why.
TEST(ReplacingSaveTest, AWriteCutShortLeavesTheOldFileAndSaysWhy) {
  const std::string old = "the old file, every byte of it";
  struct Case {
    const char* name;
    std::size_t room;
    std::optional<std::uint32_t> tail_from = std::nullopt;
  };
  const Case cases[] = {
      {.name = "no room at all", .room = 0},
      {.name = "room for part of the new bytes", .room = 3},
      {.name = "room for the new bytes, not the tail", .room = 12, .tail_from = 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveRig rig;
    rig.dir.Write("OUT.TXT", old);
    rig.dos.disk_room = c.room;
    EXPECT_FALSE(rig.Save("OUT.TXT", "the new text", c.tail_from));
    EXPECT_EQ(rig.dir.Read("OUT.TXT"), old);
    EXPECT_EQ(rig.reason, "No space left on device");
    EXPECT_EQ(rig.sys.platform.file_error_flags[ErrorIndex(kShortWriteCode)], 1)
        << "the cause is kept after the new file is taken away";
    EXPECT_EQ(SlotHandle(rig.sys, kSlotBacklog), 0);
    EXPECT_EQ(UniqueFilesIn(rig.dir.path()), std::vector<std::string>{});
  }
}

TEST(ReplacingSaveTest, ATargetThatCannotBeReplacedIsLeftAsItWas) {
  struct Case {
    const char* name;
    const char* target;
    const char* reason;
  };
  const Case cases[] = {
      {.name = "a directory", .target = "DIR", .reason = "Is a directory"},
      {.name = "a directory that is not there",
       .target = "NODIR\\OUT.TXT",
       .reason = "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveRig rig;
    rig.dir.MakeDirectory("DIR");
    EXPECT_FALSE(rig.Save(c.target, "new"));
    EXPECT_EQ(rig.reason, c.reason);
    EXPECT_TRUE(rig.AnyErrorFlag());
    EXPECT_EQ(SlotHandle(rig.sys, kSlotBacklog), 0);
    struct stat st {};
    ASSERT_EQ(stat((rig.dir / "DIR").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(UniqueFilesIn(rig.dir.path()), std::vector<std::string>{});
  }
}

// The target turns into a directory while the new file is written: the
// replacing fails and the new file goes again.
TEST(ReplacingSaveTest, AReplacingThatFailsTakesTheNewFileAway) {
  SaveRig rig;
  ReplacingSave save;
  ASSERT_TRUE(BeginReplacingSave(rig.sys, save, kSlotBacklog, Bytes("OUT.TXT")));
  EXPECT_EQ(WriteTextLine(rig.sys, kSlotBacklog, Bytes("line"), 80, true), 0);
  EXPECT_EQ(UniqueFilesIn(rig.dir.path()).size(), 1u) << "the new file is beside the target";
  rig.dir.MakeDirectory("OUT.TXT");
  EXPECT_FALSE(FinishReplacingSave(rig.sys, save, true));
  EXPECT_EQ(save.Reason(), "Is a directory");
  EXPECT_TRUE(rig.AnyErrorFlag());
  EXPECT_EQ(UniqueFilesIn(rig.dir.path()), std::vector<std::string>{});
  EXPECT_EQ(SlotHandle(rig.sys, kSlotBacklog), 0);
}

// What an ordinary user may not write stays as it is: a read-only file (in
// a directory the user may write, where renaming over it would go
// through) and a directory the user may not write in. Permission bits do
// not stop the superuser, so the save runs in a child that gave its
// rights up.
TEST(ReplacingSaveTest, WhatTheUserMayNotWriteIsRefused) {
  struct Case {
    const char* name;
    bool file_read_only;
    bool directory_locked;
  };
  const Case cases[] = {
      {.name = "a read-only file", .file_read_only = true, .directory_locked = false},
      {.name = "a locked directory", .file_read_only = false, .directory_locked = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveRig rig;
    rig.dir.MakeDirectory("AREA");
    rig.dir.Write("AREA/OUT.TXT", "old");
    chmod((rig.dir / "AREA").c_str(), 0777);
    if (c.file_read_only) chmod((rig.dir / "AREA/OUT.TXT").c_str(), 0444);
    if (c.directory_locked) chmod((rig.dir / "AREA").c_str(), 0555);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
      if (rig.Save("AREA\\OUT.TXT", "new")) _exit(1);
      _exit(rig.reason == "Permission denied" ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod((rig.dir / "AREA").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved; 2: another reason; 3: no unprivileged user";
    EXPECT_EQ(rig.dir.Read("AREA/OUT.TXT"), "old");
    EXPECT_EQ(UniqueFilesIn(rig.dir / "AREA"), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace kvt::testing
