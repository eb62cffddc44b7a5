// The kvt binary with the backlog kept in "zxbklog": a session's received
// lines are written at quit and read at the next start; a bad file at
// start-up, a directory that cannot be written or a full disk at quit,
// which keep the old file and say why; and BLSEND sending
// a full backlog to a real peer on a pseudo-terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>

#include "support/kvt_run.h"
#include "support/unique_files.h"

namespace kvt::test {
namespace {

constexpr const char* kEnd = " KVT900ZX Ver.R1.02b (2001/04/01)  END";

// kvt on the loopback line with the keys of the file, the screen dumped
// at its end.
Outcome RunSession(const TempDirectory& dir, const std::string& keys, int timeout = 10) {
  dir.Write("keys.txt", keys);
  return RunKvt(dir,
                "--headless --line loopback --keys keys.txt --screen-dump screen.txt"
                " --timeout " +
                    std::to_string(timeout));
}

TEST(BacklogKvtTest, QuitWritesTheBacklogAndTheNextStartReadsItBack) {
  TempDirectory dir;
  dir.Write("KVTI", "*L\r\n");
  // What is typed comes back on the loopback line into the backlog; quit
  // once the last of it is on the screen.
  const Outcome first = RunSession(dir, "<WAITFOR 00015>hello<CR>world<CR>end<WAITFOR end><F1>z1");
  ASSERT_EQ(first.status, 0) << first.stderr_text;
  EXPECT_EQ(dir.Read("zxbklog"), "hello\r\nworld\r\nend\r\n");
  EXPECT_EQ(UniqueFilesIn(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(Lines(dir.Read("screen.txt")).at(0), kEnd);

  // The second run starts with those lines and adds its own: what it saves
  // holds both.
  const Outcome second = RunSession(dir, "<WAITFOR 00015>again<WAITFOR again><F1>z1");
  ASSERT_EQ(second.status, 0) << second.stderr_text;
  EXPECT_EQ(dir.Read("zxbklog"), "hello\r\nworld\r\nend\r\nagain\r\n");

  // The waiting message shows at start-up, under the write delay.
  const Outcome shown = RunSession(dir, "<WAITFOR 00015>", 2);
  EXPECT_EQ(shown.status, 124);
  const std::vector<std::string> rows = Lines(dir.Read("screen.txt"));
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1], "00015e wait for a while");
  EXPECT_EQ(dir.Read("zxbklog"), "hello\r\nworld\r\nend\r\nagain\r\n") << "not saved at a time-out";
}

TEST(BacklogKvtTest, TenMebibytesOfRandomBytesLoadAndAreSavedAsAFullBacklog) {
  TempDirectory dir;
  dir.Write("KVTI", "*L\r\n");
  std::string file(std::size_t{10} << 20, '\0');
  std::mt19937 random(432);
  for (char& c : file) {
    c = static_cast<char>(random() % 256);
    if (c == '\x1a') c = '\r';  // read to the end
  }
  dir.Write("zxbklog", file);
  const Outcome out = RunSession(dir, "<WAITFOR 00015><F1>z1", 30);
  ASSERT_EQ(out.status, 0) << out.stderr_text;
  EXPECT_EQ(Lines(dir.Read("screen.txt")).at(0), kEnd);
  // Every line came out of the store: at most 80 bytes and its CR LF.
  const std::string saved = dir.Read("zxbklog");
  int lines = 0;
  for (std::size_t at = 0; at < saved.size(); ++lines) {
    const std::size_t end = saved.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - at, 80u);
    at = end + 2;
  }
  EXPECT_EQ(lines, 432);
}

// The directory is the user's and not writable: the quit cannot save; kvt
// ends with its banner, and says why on the user's own terminal with a
// failed status, since the screen that showed the notice is gone. The
// superuser writes anyway, so kvt then runs as an ordinary user.
TEST(BacklogKvtTest, ADirectoryThatCannotBeWrittenQuitsAndSaysWhy) {
  TempDirectory dir;
  dir.MakeDirectory("locked");
  dir.Write("locked/KVTI", "*L\r\n");
  dir.Write("keys.txt", "<WAITFOR 00015>text<WAITFOR text><F1>z1");
  chmod(dir.path().c_str(), 0777);
  chmod((dir / "locked").c_str(), 0555);
  const std::string as_user =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const std::string command =
      "cd " + Quote(dir / "locked") + " && " + as_user + Quote(KVT_BINARY) +
      " --headless --line loopback --keys ../keys.txt"
      " --screen-dump ../screen.txt --timeout 10 </dev/null 2>../stderr.txt";
  const int raw = std::system(command.c_str());
  chmod((dir / "locked").c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1) << dir.Read("stderr.txt");
  EXPECT_EQ(dir.Read("stderr.txt"), "kvt: zxbklog not saved: Permission denied\n");
  EXPECT_FALSE(dir.Exists("locked/zxbklog"));
  const std::vector<std::string> rows = Lines(dir.Read("screen.txt"));
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], kEnd);
  EXPECT_EQ(rows[24], "zxbklog not saved: Permission denied");
}

// The file size limit cuts the save at quit short, as a full disk would:
// the zxbklog of the run before is there byte for byte, nothing is left
// beside it, and kvt says why on the screen's last row and on stderr.
TEST(BacklogKvtTest, AFullDiskAtQuitKeepsTheOldFileAndSaysWhy) {
  TempDirectory dir;
  dir.Write("KVTI", "*L\r\n");
  std::string old;
  for (int n = 0; n < 200; ++n) old += "line " + std::to_string(n) + " of the run before\r\n";
  dir.Write("zxbklog", old);
  dir.Write("keys.txt", "<WAITFOR 00015>text<WAITFOR text><F1>z1");
  // Room for the screen dump and stderr, not for the backlog.
  ASSERT_GT(old.size(), 4096u);
  const std::string command = "cd " + Quote(dir.path()) + " && prlimit --fsize=4096 " +
                              Quote(KVT_BINARY) +
                              " --headless --line loopback --keys keys.txt"
                              " --screen-dump screen.txt --timeout 10 </dev/null 2>stderr.txt";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1) << dir.Read("stderr.txt");
  EXPECT_EQ(dir.Read("stderr.txt"), "kvt: zxbklog not saved: File too large\n");
  EXPECT_EQ(dir.Read("zxbklog"), old);
  EXPECT_EQ(UniqueFilesIn(dir.path()), std::vector<std::string>{});
  const std::vector<std::string> rows = Lines(dir.Read("screen.txt"));
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], kEnd);
  EXPECT_EQ(rows[24], "zxbklog not saved: File too large");
}

// The peer sends 500 lines, the last without its line end, and then reads
// what kvt sends back: the 431 newest lines and the partial one, each with
// CR LF, all of it, before it answers. On a raw pseudo-terminal (pipe:)
// and on a terminal set up as a console (exec:), which the peer makes raw
// as a program that wants the bytes does.
class BlsendPeerTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BlsendPeerTest, AFullBacklogReachesThePeerWithoutLoss) {
  TempDirectory dir;
  std::string expected;
  for (int n = 500 - 430; n <= 500; ++n) expected += "peer line " + std::to_string(n) + "\r\n";
  expected += "FILL-END\r\n";
  dir.Write("peer.sh",
            "stty raw -echo 2>/dev/null\n"
            "awk 'BEGIN { for (i = 1; i <= 500; i++) printf \"peer line %d\\r\\n\", i;"
            " printf \"FILL-END\" }'\n"
            "head -c " +
                std::to_string(expected.size()) +
                " > got.txt\n"
                "printf '\\r\\nGOT-ALL'\n"
                "sleep 30\n");
  dir.Write("BL.PRG",
            "WAITW \"#30,FILL-END\"\r\n"
            "GOTO \"SEND\"\r\n"
            "END \"\"\r\n"
            "LABEL \"SEND\"\r\n"
            "BLSEND\r\n"
            "WAITW \"#30,GOT-ALL\"\r\n"
            "CLOSE\r\n"
            "END \"\"\r\n");
  const Outcome out =
      RunKvt(dir, std::string("--headless --line '") + GetParam() + ":sh peer.sh' --timeout 60 BL");
  EXPECT_EQ(out.status, 0) << out.stderr_text;
  EXPECT_EQ(dir.Read("got.txt"), expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, BlsendPeerTest, ::testing::Values("pipe", "exec"));

}  // namespace
}  // namespace kvt::test
