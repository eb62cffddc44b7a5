// The download of the real binary against real senders (sx and sb on a
// pipe or a pty) where a file or the disk works against it: a file named
// like its backup, a link at the name, a sender that names a file kvt
// reads at start, a disk that fills up; and the notice that tells how it
// ended, on row 25 of the screen dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/kvt_run.h"
#include "support/pty_session.h"
#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::test {
namespace {

bool HaveLrzsz() {
  for (const std::string program : {"sx", "sb"}) {
    if (RunCommand("command -v " + program).find(program) == std::string::npos) return false;
  }
  return true;
}

// Each side runs well within this unless it hangs.
constexpr auto kRunLimit = std::chrono::seconds(60);

// A test directory with kvt's folder "kvt", a folder "peer" for what the
// sender sends, and "outside", where nothing may be written.
struct Folders {
  Folders() {
    dir.MakeDirectory("kvt");
    dir.MakeDirectory("peer");
    dir.MakeDirectory("outside");
  }
  TempDirectory dir;

  std::string Kvt(const std::string& name) const { return dir / ("kvt/" + name); }

  // kvt headless in its folder on a pipe to the command (run in that
  // folder), with a program of the BINDN and CLOSE; its exit status.
  int Receive(const std::string& bindn, const std::string& command) const {
    dir.Write("kvt/RECV.PRG", "BINDN \"" + bindn + "\"\r\nCLOSE\r\nEND \"0\"\r\n");
    ChildProcess kvt(dir / "kvt",
                     "exec " + Quote(KVT_BINARY) + " --headless --line " +
                         Quote("pipe:" + command) +
                         " --screen-dump screen.txt --timeout 50 RECV </dev/null 2>stderr.txt",
                     {kFixedOffsetZone});
    return kvt.Wait(kRunLimit);
  }

  // Row 25 of the screen kvt left.
  std::string LastRow() const {
    const std::vector<std::string> rows = Lines(dir.Read("kvt/screen.txt"));
    return rows.size() >= 25 ? rows[24] : "";
  }

  std::string Report() const {
    return "kvt stderr: " + dir.Read("kvt/stderr.txt") + "\nkvt screen:\n" +
           dir.Read("kvt/screen.txt");
  }
};

// A file named like the backup it would get is not deleted in moving it
// aside: the download is refused and the file stays.
TEST(DownloadFaults, FileNamedLikeItsBackupSurvives) {
  Folders f;
  f.dir.Write("kvt/KEEP.KBK", "precious\n");
  EXPECT_EQ(f.Receive("KEEP.KBK,2", "sleep 3"), 0) << f.Report();
  EXPECT_EQ(f.dir.Read("kvt/KEEP.KBK"), "precious\n") << f.Report();
  EXPECT_EQ(f.LastRow().find("download KEEP.KBK discontinued"), 0U) << f.Report();
}

// XMODEM from sx onto a link at the name: a dangling one and one to a
// directory refuse the download; the directory outside stays empty.
TEST(DownloadFaults, LinkAtTheNameIsNeverWrittenThrough) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz is not installed";
  for (const std::string target : {"../outside/created", "../outside"}) {
    Folders f;
    f.dir.Write("peer/data.bin", RandomBytes(3000, 1));
    std::filesystem::create_symlink(target, f.Kvt("DANG.TXT"));
    EXPECT_EQ(f.Receive("DANG.TXT,2", "exec sx -k -q ../peer/data.bin 2>/dev/null"), 0)
        << target << f.Report();
    EXPECT_TRUE(Entries(f.dir / "outside").empty()) << target;
    EXPECT_TRUE(std::filesystem::is_symlink(f.Kvt("DANG.TXT"))) << target;
    EXPECT_NE(f.LastRow().find("download DANG.TXT discontinued"), std::string::npos)
        << target << f.Report();
  }
}

// sb announcing a file kvt reads at its next start: refused, nothing made.
TEST(DownloadFaults, SenderCannotPlantAStartupProgram) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz is not installed";
  Folders f;
  f.dir.Write("peer/AUTOEXEC.PRG", "SEND \"planted\"\r\nEND \"0\"\r\n");
  EXPECT_EQ(f.Receive("unused,4", "exec sb -q ../peer/AUTOEXEC.PRG 2>/dev/null"), 0) << f.Report();
  EXPECT_EQ(Entries(f.dir / "kvt"),
            (std::vector<std::string>{"RECV.PRG", "screen.txt", "stderr.txt"}));
  EXPECT_NE(f.LastRow().find("download AUTOEXEC.PRG discontinued"), std::string::npos)
      << f.Report();
}

// A disk that fills up (a file size limit on kvt, which its DOS takes for
// a full disk): the write that fails cancels the transfer on the line, so
// sb gives up at once instead of retrying for a minute; the part received
// stays without the sender's time, and the notice says why.
TEST(DownloadFaults, FullDiskStopsTheSenderAtOnce) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz is not installed";
  constexpr std::size_t kRoom = std::size_t{48} * 1024;
  constexpr long long kSentAt = 1715000000;
  Folders f;
  f.dir.Write("peer/big.bin", RandomBytes(std::size_t{100} * 1024, 3));
  ASSERT_TRUE(SetModifiedAt(f.dir / "peer/big.bin", kSentAt));
  f.dir.Write("kvt/RECV.PRG", "BINDN \"unused,4\"\r\nCLOSE\r\nEND \"0\"\r\n");
  const std::string line = f.dir / "line";
  ChildProcess kvt(f.dir / "kvt",
                   "exec prlimit --fsize=" + std::to_string(kRoom) + " " + Quote(KVT_BINARY) +
                       " --headless --line " + Quote("pty:" + line) +
                       " --screen-dump screen.txt --timeout 50 RECV </dev/null 2>stderr.txt",
                   {kFixedOffsetZone});
  ASSERT_TRUE(Eventually([&] { return f.dir.Exists("line") || !kvt.running(); }));
  ChildProcess sb(f.dir / "peer",
                  "exec sb -q -k big.bin <" + Quote(line) + " >" + Quote(line) + " 2>sb-stderr.txt",
                  {kFixedOffsetZone});
  // sb retries a block for about a minute when nobody tells it to stop.
  const int sb_status = sb.Wait(std::chrono::seconds(10));
  EXPECT_NE(sb_status, -1) << "sb was still sending after 10 s";
  EXPECT_NE(sb_status, 0) << "sb took the transfer for a success";
  EXPECT_EQ(kvt.Wait(kRunLimit), 0) << f.Report();
  const std::string kept = f.dir.Read("kvt/big.bin");
  EXPECT_EQ(kept.size(), kRoom);
  EXPECT_EQ(kept, f.dir.Read("peer/big.bin").substr(0, kRoom));
  EXPECT_GT(std::llabs(ModifiedAt(f.Kvt("big.bin")) - kSentAt), 3600) << "the sender's time";
  EXPECT_EQ(f.LastRow().find("download big.bin discontinued: File too large, incomplete file kept"),
            0U)
      << f.Report();
}

// The outcome of a download stands on row 25 of the dump after the window
// has closed.
TEST(DownloadFaults, OutcomeStandsOnTheLastRowOfTheDump) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz is not installed";
  Folders f;
  const std::string data = RandomBytes(5000, 2);
  f.dir.Write("peer/data.bin", data);
  EXPECT_EQ(f.Receive("RX.BIN,3", "exec sx -k -q ../peer/data.bin 2>/dev/null"), 0) << f.Report();
  EXPECT_EQ(f.dir.Read("kvt/RX.BIN").substr(0, data.size()), data);
  // 5000 bytes go in five 1K blocks.
  EXPECT_EQ(f.LastRow().find("download RX.BIN complete, 5120 bytes"), 0U) << f.Report();
}

}  // namespace
}  // namespace kvt::test
