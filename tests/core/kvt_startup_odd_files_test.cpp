// The kvt binary with start-up files that are not disk files: a FIFO
// without a writer, or a link to /dev/zero, under the name of the program,
// "ED12", "KVTI" or the kept backlog "zxbklog". Start-up passes over each
// as over a missing file and reaches the terminal; the run-time limit ends
// it as it ends any run, and also a run whose own way out hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/lines/unique_fd.h"
#include "support/child_process.h"
#include "support/kvt_run.h"
#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::test {
namespace {

using host::UniqueFd;
using std::chrono::seconds;

const char kBanner[] = "KVT900ZX Communication Terminal Version R1.02b (2001/04/01)";
const char kEnd[] = " KVT900ZX Ver.R1.02b (2001/04/01)  END";

// A FIFO that nobody writes reads as empty; one that a writer holds open
// and writes nothing to holds its reader for ever.
enum class Odd { kFifo, kHeldFifo, kZeroLink };

struct OddCase {
  const char* name;
  const char* file;  // the start-up file that is not a disk file
  Odd odd;
  const char* kvti = nullptr;  // the settings file beside it, if any
};

const OddCase kCases[] = {
    {.name = "zxbklog a FIFO", .file = "zxbklog", .odd = Odd::kFifo, .kvti = "*L\r\n"},
    {.name = "zxbklog /dev/zero", .file = "zxbklog", .odd = Odd::kZeroLink, .kvti = "*L\r\n"},
    {.name = "ED12 a FIFO", .file = "ED12", .odd = Odd::kFifo},
    {.name = "ED12 a held FIFO", .file = "ED12", .odd = Odd::kHeldFifo},
    {.name = "ED12 /dev/zero", .file = "ED12", .odd = Odd::kZeroLink},
    {.name = "KVTI a FIFO", .file = "KVTI", .odd = Odd::kFifo},
    {.name = "KVTI a held FIFO", .file = "KVTI", .odd = Odd::kHeldFifo},
    {.name = "KVTI /dev/zero", .file = "KVTI", .odd = Odd::kZeroLink},
    {.name = "AUTOEXEC.PRG a FIFO", .file = "AUTOEXEC.PRG", .odd = Odd::kFifo},
    {.name = "AUTOEXEC.PRG a held FIFO", .file = "AUTOEXEC.PRG", .odd = Odd::kHeldFifo},
    {.name = "AUTOEXEC.PRG /dev/zero", .file = "AUTOEXEC.PRG", .odd = Odd::kZeroLink},
};

// Makes the odd file; for a held FIFO, returns the writer's descriptor,
// which the test keeps (and kvt does not inherit) until the run is over.
UniqueFd MakeOdd(const TempDirectory& dir, const char* name, Odd odd) {
  const std::string path = dir / name;
  if (odd == Odd::kZeroLink) {
    EXPECT_EQ(symlink("/dev/zero", path.c_str()), 0);
    return UniqueFd();
  }
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
  if (odd == Odd::kFifo) return UniqueFd();
  UniqueFd writer(open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
  EXPECT_TRUE(writer.valid());
  return writer;
}

// Far longer than any run here needs; one that has not ended by then is
// ended, with status -1.
constexpr seconds kBound{30};

std::unique_ptr<ChildProcess> StartKvt(const TempDirectory& dir, const std::string& arguments) {
  return std::make_unique<ChildProcess>(
      dir.path(), "exec " + Quote(KVT_BINARY) + " " + arguments + " </dev/null 2>stderr.txt");
}

int RunBounded(const TempDirectory& dir, const std::string& arguments) {
  return StartKvt(dir, arguments)->Wait(kBound);
}

struct Ended {
  int status = -1;
  std::vector<std::string> rows;  // of the screen dump
  std::string stderr_text;
};

// Every case's run, side by side, each in a directory of its own with the
// odd file (and keys.txt holding the keys), ended or given up on.
std::vector<Ended> RunEveryCase(const std::string& arguments, const std::string& keys) {
  std::vector<std::unique_ptr<TempDirectory>> dirs;
  std::vector<std::unique_ptr<ChildProcess>> runs;
  std::vector<UniqueFd> writers;
  for (const OddCase& c : kCases) {
    const TempDirectory& dir = *dirs.emplace_back(std::make_unique<TempDirectory>());
    if (c.kvti != nullptr) dir.Write("KVTI", c.kvti);
    dir.Write("keys.txt", keys);
    writers.push_back(MakeOdd(dir, c.file, c.odd));
    runs.push_back(StartKvt(dir,
                            "--headless --line loopback --keys keys.txt --screen-dump "
                            "screen.txt " +
                                arguments));
  }
  std::vector<Ended> ended;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const int status = runs[i]->Wait(kBound);
    ended.push_back({.status = status,
                     .rows = Lines(dirs[i]->Read("screen.txt")),
                     .stderr_text = dirs[i]->Read("stderr.txt")});
  }
  return ended;
}

// With no keys, the terminal waits and the limit ends the run as always:
// status 124 and the dump of the terminal, the write delay under its
// banner.
TEST(KvtStartupOddFilesTest, TheLimitEndsARunWhoseStartUpFileIsNoDiskFile) {
  const std::vector<Ended> ended = RunEveryCase("--timeout 2", "");
  for (std::size_t i = 0; i < ended.size(); ++i) {
    SCOPED_TRACE(kCases[i].name);
    EXPECT_EQ(ended[i].status, 124) << ended[i].stderr_text;
    const std::vector<std::string>& rows = ended[i].rows;
    EXPECT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows.empty() ? "" : rows[0], kBanner);
    // Over the start of the waiting message when the backlog was looked for.
    EXPECT_TRUE(rows.size() >= 2 && rows[1].starts_with("00015")) << ended[i].stderr_text;
  }
}

// The user's keys reach the terminal: the write delay under the banner is
// seen, and the menu's quit ends kvt normally.
TEST(KvtStartupOddFilesTest, StartUpPassesOverTheFileToTheTerminal) {
  const std::vector<Ended> ended = RunEveryCase("--timeout 20", "<WAITFOR 00015><F1>z1");
  for (std::size_t i = 0; i < ended.size(); ++i) {
    SCOPED_TRACE(kCases[i].name);
    EXPECT_EQ(ended[i].status, 0) << ended[i].stderr_text;
    EXPECT_EQ(ended[i].rows.empty() ? "" : ended[i].rows[0], kEnd);
  }
}

// A program the command line names that is no disk file is not there, as
// a missing one is not: one line, status 2, the screen never taken.
TEST(KvtStartupOddFilesTest, ANamedProgramThatIsNoDiskFileIsNotFound) {
  const struct {
    const char* name;
    Odd odd;
  } cases[] = {
      {.name = "a FIFO", .odd = Odd::kFifo},
      {.name = "a held FIFO", .odd = Odd::kHeldFifo},
      {.name = "/dev/zero", .odd = Odd::kZeroLink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    const UniqueFd writer = MakeOdd(dir, "ODD.PRG", c.odd);
    const int status =
        RunBounded(dir, "--headless --line loopback --screen-dump screen.txt --timeout 2 ODD");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Lines(dir.Read("stderr.txt")),
              std::vector<std::string>{"kvt: program ODD.PRG not found"});
    EXPECT_FALSE(dir.Exists("screen.txt"));
  }
}

// The limit's own way out hangs when the dump goes to a FIFO that nobody
// reads; the watchdog ends the run with the limit's status all the same.
TEST(KvtStartupOddFilesTest, TheLimitEndsARunWhoseWayOutHangs) {
  TempDirectory dir;
  ASSERT_EQ(mkfifo((dir / "screen.fifo").c_str(), 0600), 0);
  const int status =
      RunBounded(dir, "--headless --line loopback --screen-dump screen.fifo --timeout 1");
  EXPECT_EQ(status, 124) << dir.Read("stderr.txt");
}

}  // namespace
}  // namespace kvt::test
