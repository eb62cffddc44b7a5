// Saving the twelve lines to "ED12": the file's bytes, a longer file left
// longer, the reader taking the saved lines back, a link replaced rather
// than followed, and files that cannot be written or a disk that fills,
// which leave the old file as it was and say why.
#include "tools/ed12_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_slots.h"
#include "support/unique_files.h"
#include "tools/ed12_reader.h"
#include "tools/observed_dos.h"
#include "tools/twelve_line_rig.h"

namespace kvt::testing {
namespace {

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < kSendLineCount; ++i)
    out += (i < lines.size() ? lines[i] : "") + "\r\n";
  return out;
}

const std::vector<std::string> kSaved = {"first", "", R"(with \^ escape)", std::string(58, 'z'),
                                         "\x93\xFA\x96\x7B"};  // 日本

TEST(Ed12SaveTest, F6WritesTheTwelveLinesWithCrLfAndStays) {
  TwelveLineRig rig;
  rig.SetLines(kSaved);
  EXPECT_EQ(rig.Run({kKeyF6, kKeyEsc}), "");
  EXPECT_EQ(rig.dir.Read("ED12"), CrLfLines(kSaved));
  EXPECT_EQ(rig.speaker.beeps(), 2);
  EXPECT_EQ(SlotHandle(rig.sys, kSlotBacklog), 0);
}

// The file is written from its start and not shortened: what lies past the
// twelfth line stays, and the reader never gets there.
TEST(Ed12SaveTest, ALongerFileKeepsItsTailAndReadsBackAsSaved) {
  TwelveLineRig rig;
  std::string old;
  for (int i = 0; i < 20; ++i) old += std::string(50, static_cast<char>('a' + i)) + "\r\n";
  rig.dir.Write("ED12", old);
  rig.SetLines(kSaved);
  SaveEd12(rig.sys);
  const std::string saved = CrLfLines(kSaved);
  const std::string file = rig.dir.Read("ED12");
  ASSERT_EQ(file.size(), old.size());
  EXPECT_EQ(file.substr(0, saved.size()), saved);
  EXPECT_EQ(file.substr(saved.size()), old.substr(saved.size()));
  EXPECT_EQ(test::UniqueFilesIn(rig.dir.path()), std::vector<std::string>{});

  rig.sys.editors.send_lines = {};
  ResetEd12Reader(rig.sys);
  for (char c : file) {
    if (ReadEd12(rig.sys, static_cast<std::uint8_t>(c))) break;
  }
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(rig.LineText(i), i <= 5 ? kSaved[static_cast<std::size_t>(i - 1)] : "")
        << "line " << i;
  }
}

// What a failed save leaves: beeps at its start and its end, slot 4 closed,
// the lines as they were.
struct FailedSave {
  int beeps = 0;
  bool slot_closed = false;
  bool lines_kept = false;
};

FailedSave SaveThere(TwelveLineRig& rig) {
  rig.SetLines(kSaved);
  SaveEd12(rig.sys);
  FailedSave out;
  out.beeps = rig.speaker.beeps();
  out.slot_closed = SlotHandle(rig.sys, kSlotBacklog) == 0;
  out.lines_kept = rig.LineText(1) == kSaved[0] && rig.LineText(4) == kSaved[3];
  return out;
}

TEST(Ed12SaveTest, AnEd12ThatIsADirectoryIsLeftAlone) {
  TwelveLineRig rig;
  rig.dir.MakeDirectory("ED12");
  const FailedSave save = SaveThere(rig);
  EXPECT_EQ(save.beeps, 2);
  EXPECT_TRUE(save.slot_closed);
  EXPECT_TRUE(save.lines_kept);
  struct stat st {};
  ASSERT_EQ(stat((rig.dir / "ED12").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(rig.notices.notice, "ED12 not saved: Is a directory");
}

// The disk fills during the lines or during the old tail behind them: the
// old file is there byte for byte, nothing is left beside it, and the
// notice gives the host's reason.
TEST(Ed12SaveTest, AFullDiskKeepsTheOldFileAndSaysWhy) {
  struct Case {
    const char* name;
    std::size_t room;
  };
  const std::string lines = CrLfLines(kSaved);
  const Case cases[] = {
      {.name = "no room at all", .room = 0},
      {.name = "room for some of the lines", .room = 30},
      {.name = "room for the lines, not the old tail", .room = lines.size() + 40},
  };
  std::string old;
  for (int i = 0; i < 20; ++i) old += std::string(50, static_cast<char>('a' + i)) + "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwelveLineRig rig;
    ObservedDos& dos = rig.observed;
    rig.dir.Write("ED12", old);
    dos.disk_room = c.room;
    const FailedSave save = SaveThere(rig);
    EXPECT_EQ(save.beeps, 2);
    EXPECT_TRUE(save.slot_closed);
    EXPECT_TRUE(save.lines_kept);
    EXPECT_EQ(rig.dir.Read("ED12"), old);
    EXPECT_EQ(test::UniqueFilesIn(rig.dir.path()), std::vector<std::string>{});
    EXPECT_EQ(rig.notices.notice, "ED12 not saved: No space left on device");
  }
}

// A link named ED12 gives way to the saved file; what it pointed at is not
// written. The old tail is read through the link, as the file was.
TEST(Ed12SaveTest, ALinkNamedEd12IsReplacedNotWrittenThrough) {
  struct Case {
    const char* name;
    std::string points_at;
    bool tail_kept;  // the link's file has a tail past the saved lines
  };
  const Case cases[] = {
      {.name = "a link to a device that is always full",
       .points_at = "/dev/full",
       .tail_kept = false},
      {.name = "a link to a longer file elsewhere", .points_at = "ELSE/ED12", .tail_kept = true},
      {.name = "a dangling link", .points_at = "ELSE/GONE", .tail_kept = false},
  };
  const std::string saved = CrLfLines(kSaved);
  const std::string elsewhere = std::string(saved.size(), '-') + "the tail\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwelveLineRig rig;
    rig.dir.MakeDirectory("ELSE");
    rig.dir.Write("ELSE/ED12", elsewhere);
    const std::string pointed = c.points_at.starts_with("/") ? c.points_at : rig.dir / c.points_at;
    ASSERT_EQ(symlink(pointed.c_str(), (rig.dir / "ED12").c_str()), 0);
    rig.SetLines(kSaved);
    SaveEd12(rig.sys);
    struct stat st {};
    ASSERT_EQ(lstat((rig.dir / "ED12").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(rig.dir.Read("ED12"), saved + (c.tail_kept ? "the tail\r\n" : ""));
    EXPECT_EQ(rig.dir.Read("ELSE/ED12"), elsewhere);
    EXPECT_FALSE(rig.dir.Exists("ELSE/GONE"));
    EXPECT_EQ(rig.speaker.beeps(), 2);
    EXPECT_EQ(rig.notices.notice, "");
  }
}

// A directory the user may not write in: the save is tried with the rights
// of an ordinary user (as root, in a child that gave its rights up), so
// the permission bits mean what they mean to users.
TEST(Ed12SaveTest, ADirectoryThatCannotBeWrittenGetsNoFile) {
  struct Case {
    const char* name;
    const char* existing;  // an ED12 already there, read-only; nullptr: none
    bool directory_locked;
  };
  const Case cases[] = {
      {.name = "no file yet", .existing = nullptr, .directory_locked = true},
      {.name = "a read-only file", .existing = "old\r\n", .directory_locked = true},
      // Renaming over it would go through; DOS would not write it.
      {.name = "a read-only file where files may be made",
       .existing = "old\r\n",
       .directory_locked = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwelveLineRig rig;
    rig.dir.MakeDirectory("LOCKED");
    if (c.existing != nullptr) {
      rig.dir.Write("LOCKED/ED12", c.existing);
      chmod((rig.dir / "LOCKED/ED12").c_str(), 0444);
    }
    chmod((rig.dir / "LOCKED").c_str(), c.directory_locked ? 0555 : 0777);
    const pid_t child = fork();
    if (child == 0) {
      if (chdir("LOCKED") != 0) _exit(100);
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(101);
      const FailedSave save = SaveThere(rig);
      const bool told = rig.notices.notice == "ED12 not saved: Permission denied";
      _exit(save.beeps + (save.slot_closed ? 10 : 0) + (save.lines_kept ? 20 : 0) +
            (told ? 40 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2 + 10 + 20 + 40);
    EXPECT_EQ(test::UniqueFilesIn(rig.dir / "LOCKED"), std::vector<std::string>{});
    if (c.existing == nullptr) {
      EXPECT_FALSE(rig.dir.Exists("LOCKED/ED12"));
    } else {
      EXPECT_EQ(rig.dir.Read("LOCKED/ED12"), c.existing);
    }
  }
}

}  // namespace
}  // namespace kvt::testing
