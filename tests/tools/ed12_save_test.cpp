// Saving the twelve lines to "ED12": the file's bytes, a longer file left
// longer, the reader taking the saved lines back, and files that cannot be
// written, with the beeps that are all the user hears of it.
#include "tools/ed12_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_slots.h"
#include "tools/ed12_reader.h"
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
}

TEST(Ed12SaveTest, AFullDiskEndsTheSave) {
  TwelveLineRig rig;
  ASSERT_EQ(symlink("/dev/full", (rig.dir / "ED12").c_str()), 0);
  const FailedSave save = SaveThere(rig);
  EXPECT_EQ(save.beeps, 2);
  EXPECT_TRUE(save.slot_closed);
  EXPECT_TRUE(save.lines_kept);
}

// A directory the user may not write in: the save is tried with the rights
// of an ordinary user (as root, in a child that gave its rights up), so
// the permission bits mean what they mean to users.
TEST(Ed12SaveTest, ADirectoryThatCannotBeWrittenGetsNoFile) {
  struct Case {
    const char* name;
    const char* existing;  // an ED12 already there, read-only; nullptr: none
  };
  const Case cases[] = {
      {.name = "no file yet", .existing = nullptr},
      {.name = "a read-only file", .existing = "old\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwelveLineRig rig;
    rig.dir.MakeDirectory("LOCKED");
    if (c.existing != nullptr) {
      rig.dir.Write("LOCKED/ED12", c.existing);
      chmod((rig.dir / "LOCKED/ED12").c_str(), 0444);
    }
    chmod((rig.dir / "LOCKED").c_str(), 0555);
    const pid_t child = fork();
    if (child == 0) {
      if (chdir("LOCKED") != 0) _exit(100);
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(101);
      const FailedSave save = SaveThere(rig);
      _exit(save.beeps + (save.slot_closed ? 10 : 0) + (save.lines_kept ? 20 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2 + 10 + 20);
    if (c.existing == nullptr) {
      EXPECT_FALSE(rig.dir.Exists("LOCKED/ED12"));
    } else {
      EXPECT_EQ(rig.dir.Read("LOCKED/ED12"), c.existing);
    }
  }
}

}  // namespace
}  // namespace kvt::testing
